/*
 * Numbers and keeps a run's marks, and converts their text to and from the session log's form. An
 * empty text stands for an untitled mark: logText() writes it as a fixed English "Mark N" that
 * fromLogText() recognises, so the two must change together.
 */
#include "run_marks.h"
#include "l10n.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// The control characters of a session log line's rules (session_log_format::commentValue).
bool breaksLine(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

const QString kUntitled = QStringLiteral("Mark %1");
} // namespace

QString RunMark::logText() const {
    return text.isEmpty() ? kUntitled.arg(number) : text;
}

QString RunMark::label() const {
    return text.isEmpty() ? S::current().markNumbered().arg(number) : text;
}

const RunMark& RunMarks::add(RunMark mark) {
    // A mark that brings its own number keeps it, and later ones count on from the highest: after
    // 5 comes 6.
    if (mark.number <= 0)
        mark.number = m_lastNumber + 1;
    m_lastNumber = std::max(m_lastNumber, mark.number);
    if (m_marks.size() >= kMaxMarks)
        m_marks.removeFirst();
    m_marks.append(std::move(mark));
    return m_marks.last();
}

void RunMarks::clear() {
    m_marks.clear();
    m_lastNumber = 0;
}

namespace run_marks {

QString textProblem(const QString& text) {
    if (std::any_of(text.begin(), text.end(), breaksLine))
        return QStringLiteral("the text holds a line break or another control character");
    if (text.trimmed().size() > kMaxTextLength)
        return QStringLiteral("the text is over %1 characters").arg(kMaxTextLength);
    return {};
}

QString cleanText(const QString& text) {
    QString clean = text;
    for (QChar& c : clean)
        if (breaksLine(c))
            c = QLatin1Char(' ');
    clean = clean.trimmed();
    // A cut between the two halves of a surrogate pair would leave half a character.
    qsizetype length = std::min(clean.size(), kMaxTextLength);
    // With a pair at positions 199 and 200, the cut moves from 200 to 199.
    if (length < clean.size() && clean.at(length - 1).isHighSurrogate())
        --length;
    // Trimmed again because the cut may leave a space at the end.
    return clean.left(length).trimmed();
}

RunMark fromLogText(const QString& text, int position) {
    // At most nine digits, so the number fits an int. "Mark 0" and "Mark 03" do not match and stay
    // ordinary text.
    static const QRegularExpression untitled(QStringLiteral("^Mark ([1-9][0-9]{0,8})$"));
    RunMark mark;
    if (const QRegularExpressionMatch match = untitled.match(text); match.hasMatch()) {
        mark.number = match.captured(1).toInt();
        return mark;
    }
    mark.number = position;
    mark.text = text;
    return mark;
}

} // namespace run_marks
