#pragma once
#include <QString>
#include <optional>

// A persistent store of texts by key (the saved settings). Failures are reported by the
// return values only; callers decide what the user sees.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    [[nodiscard]] virtual std::optional<QString> read(const QString& key) const = 0;
    virtual bool write(const QString& key, const QString& value) = 0;
    virtual bool remove(const QString& key) = 0;
};
