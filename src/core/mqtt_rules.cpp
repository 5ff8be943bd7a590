/*
 * Decides whether a topic prefix is usable, testing length, then characters, then levels, and
 * stopping at the first failure; the reason goes to why unless that is null.
 */
#include "mqtt_rules.h"

namespace mqtt_rules {

bool checkPrefix(const QString& prefix, QString* why) {
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (prefix.isEmpty())
        return refuse(QStringLiteral("the prefix is empty"));
    // The size counts UTF-16 units, so a character outside the basic plane uses two of them.
    if (prefix.size() > kMaxPrefixLength)
        return refuse(
            QStringLiteral("the prefix is longer than %1 characters").arg(kMaxPrefixLength));
    for (const QChar c : prefix)
        if (c == u'+' || c == u'#' || c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("\"%1\" holds '+', '#' or a control character (MQTT "
                                         "takes '+' and '#' as wildcards)")
                              .arg(prefix));
    // A lone "/" fails here too, while "a/b" passes as two levels.
    if (prefix.startsWith(u'/') || prefix.endsWith(u'/') || prefix.contains(QStringLiteral("//")))
        return refuse(QStringLiteral("\"%1\" has an empty level (a '/' at either end or two "
                                     "together)")
                          .arg(prefix));
    return true;
}

} // namespace mqtt_rules
