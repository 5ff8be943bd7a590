#pragma once
#include "notifier.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

// Keeps every notification document instead of showing it; messages() gives the text each
// document carries (its second text element).
class RecordingNotifier final : public Notifier {
public:
    void show(const QString& document) override { documents << document; }

    [[nodiscard]] std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const QString& document : documents)
            result.push_back(message(document).toStdString());
        return result;
    }
    [[nodiscard]] QStringList messageTexts() const {
        QStringList result;
        for (const QString& document : documents)
            result << message(document);
        return result;
    }
    [[nodiscard]] int count(const QString& text) const {
        const QStringList all = messageTexts();
        return int(std::count(all.cbegin(), all.cend(), text));
    }

    QStringList documents;

private:
    // The last <text> element: the message under the program's name.
    [[nodiscard]] static QString message(const QString& document) {
        const qsizetype end = document.lastIndexOf(QStringLiteral("</text>"));
        const qsizetype start = document.lastIndexOf(QStringLiteral("<text>"), end) + 6;
        return end < 0 ? QString() : document.mid(start, end - start);
    }
};
