#pragma once
#include "key_value_store.h"
#include <QHash>

// A key-value store that lives in memory only; used by tests and as a stand-in when the
// platform store cannot be opened.
class MemoryStore final : public KeyValueStore {
public:
    [[nodiscard]] std::optional<QString> read(const QString& key) const override {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        return *it;
    }
    bool write(const QString& key, const QString& value) override {
        m_values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override {
        m_values.remove(key);
        return true;
    }
    [[nodiscard]] bool isEmpty() const { return m_values.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_values.size(); }

private:
    QHash<QString, QString> m_values;
};
