#pragma once
#include <QString>

// Desktop notifications. `document` is the toast document built by the command helpers
// (an XML text whose second <text> element holds the message).
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void show(const QString& document) = 0;
};
