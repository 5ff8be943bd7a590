#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Keeps the console readable when something goes wrong many times a second: a message that
// repeats (the same category and text but for its numbers) is printed a few times, then held
// back and summarised with its count once its window has passed. A message heard again after a
// quiet window prints as new.
class ConsoleRepeats {
public:
    // `clock` gives milliseconds on a steady clock.
    struct Line {
        QString category;
        QString text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    explicit ConsoleRepeats(std::function<qint64()> clock, qint64 windowMs = 10'000,
                            int shownPerWindow = 3);

    // The lines to print for one message: the summaries of windows that have passed with
    // repeats held back, then the message itself unless it is held back too.
    [[nodiscard]] QList<Line> pass(const QString& category, const QString& message);
    // The summaries of everything held back so far (at the program's end).
    [[nodiscard]] QList<Line> flush();

    // Distinct messages remembered at most; beyond, the oldest quiet ones are forgotten.
    static constexpr qsizetype kMaxKinds = 256;

private:
    struct Kind {
        qint64 windowStart = 0;
        int shown = 0;
        qint64 heldBack = 0;
        QString category;
        QString lastMessage;
    };
    [[nodiscard]] Line summary(const Kind& kind) const;
    void summariseEnded(qint64 now, QList<Line>& out);

    std::function<qint64()> m_clock;
    qint64 m_windowMs;
    int m_shownPerWindow;
    QHash<QString, Kind> m_kinds;
};
