/*
 * Turns a line of SCPI text into commands and matches them against header patterns. parseMessage
 * splits the line at semicolons and parses the pieces in turn, handing on the header path that
 * lets a later command leave out its leading nodes. An error travels inside its Command and ends
 * the parse, with the commands before it kept. Parameters stay text until numeric or boolean
 * interprets them. HeaderPattern compares short and long mnemonics and tries its optional nodes by
 * recursion.
 */
#include "scpi_parser.h"
#include "scpi_errors.h"

#include <QRegularExpression>
#include <cmath>

namespace scpi {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits `text` at `separator` outside quoted strings; false for a string left open.
bool splitOutsideQuotes(const QByteArray& text, char separator, QList<QByteArray>* parts) {
    char quote = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a string only the quote that opened it counts, so "it's; on" stays in one piece.
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == separator) {
            parts->append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is added even when empty: "1," gives "1" and "", and parseCommand then
    // refuses the empty one as a bad parameter.
    parts->append(text.mid(start));
    return quote == 0;
}

Command failed(const QByteArray& header, int code, const QString& detail) {
    Command command;
    command.header = header;
    command.error = code;
    command.detail = detail;
    return command;
}

std::optional<Node> node(const QByteArray& text) {
    static const QRegularExpression kNode(QStringLiteral("^([A-Za-z][A-Za-z_]*)([0-9]*)$"));
    const QRegularExpressionMatch match = kNode.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    // -1 stands for no suffix written: CHAN gives -1, CHAN2 gives 2.
    Node result{match.captured(1).toUpper().toLatin1(), -1};
    if (!match.captured(2).isEmpty()) {
        bool ok = false;
        result.suffix = match.captured(2).toInt(&ok);
        if (!ok)
            result.suffix = 0; // too many digits: out of range
    }
    return result;
}

std::optional<Parameter> parameter(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const char first = text.front();
    if (first != '"' && first != '\'')
        return Parameter{text, false};
    // A single quote character is both first and last, so the size test has to refuse it.
    if (text.size() < 2 || text.back() != first)
        return std::nullopt;
    // This copy is only for checking: with the doubled quotes deleted, any quote left is unpaired.
    // "a""b" passes, and the second copy below turns it into a"b.
    QByteArray inner = text.mid(1, text.size() - 2);
    const QByteArray doubled(2, first);
    // A lone quote inside is no string; a doubled one stands for one quote.
    if (inner.replace(doubled, QByteArray()).contains(first))
        return std::nullopt;
    QByteArray unquoted = text.mid(1, text.size() - 2);
    unquoted.replace(doubled, QByteArray(1, first));
    return Parameter{unquoted, true};
}

// One command of a message, on the header path `path` left by the command before it.
Command parseCommand(const QByteArray& text, QList<Node>* path) {
    qsizetype split = 0;
    while (split < text.size() && !isSpace(text[split]))
        ++split;
    QByteArray header = text.left(split);
    const QByteArray rest = text.mid(split).trimmed();
    Command command;
    command.header = header;
    // command.header keeps the question mark for error reports; only the local copy loses it,
    // before the nodes are read.
    if (header.endsWith('?')) {
        command.query = true;
        header.chop(1);
    }
    // A common command neither uses nor changes the path: in SENS:CORR 1;*CLS;AVER 2 the last
    // header is still read as SENS:AVER. It takes no numeric suffix.
    if (header.startsWith('*')) {
        const std::optional<Node> common = node(header.mid(1));
        if (!common || common->suffix != -1)
            return failed(command.header, scpi_error::SyntaxError, QStringLiteral("bad header"));
        command.common = true;
        command.nodes = {*common};
    } else {
        const bool fromRoot = header.startsWith(':');
        if (fromRoot)
            header.remove(0, 1);
        // After SENS:POW:RANG 1 the path is SENS:POW, so RANG? then means SENS:POW:RANG?, while
        // :RANG? starts from the root and means RANG? alone.
        command.nodes = fromRoot ? QList<Node>() : *path;
        // An empty piece, as in SENS::POW or a lone colon, fails node() and with it the whole
        // header.
        for (const QByteArray& part : header.split(':')) {
            const std::optional<Node> next = node(part);
            if (!next)
                return failed(command.header, scpi_error::SyntaxError,
                              QStringLiteral("bad header"));
            command.nodes.append(*next);
        }
        *path = command.nodes.mid(0, command.nodes.size() - 1);
    }
    if (rest.isEmpty())
        return command;
    QList<QByteArray> parts;
    if (!splitOutsideQuotes(rest, ',', &parts))
        return failed(command.header, scpi_error::SyntaxError, QStringLiteral("open string"));
    for (const QByteArray& part : parts) {
        const std::optional<Parameter> value = parameter(part);
        if (!value)
            return failed(command.header, scpi_error::SyntaxError, QStringLiteral("bad parameter"));
        command.parameters.append(*value);
    }
    return command;
}

} // namespace

std::vector<Command> parseMessage(const QByteArray& line) {
    std::vector<Command> commands;
    QList<QByteArray> parts;
    // With a string left open the command borders are unknown, so the whole line becomes one
    // failed command, its header cut to 40 bytes.
    if (!splitOutsideQuotes(line, ';', &parts)) {
        commands.push_back(
            failed(line.left(40), scpi_error::SyntaxError, QStringLiteral("open string")));
        return commands;
    }
    QList<Node> path;
    for (const QByteArray& part : parts) {
        const QByteArray text = part.trimmed();
        // Blank pieces are no error, so a trailing semicolon is accepted and a blank line gives no
        // commands.
        if (text.isEmpty())
            continue;
        commands.push_back(parseCommand(text, &path));
        // A bad header leaves the path as it was, so commands after it could be resolved against
        // the wrong nodes.
        if (commands.back().error != 0)
            break;
    }
    return commands;
}

std::optional<Numeric> numeric(const Parameter& parameter) {
    if (parameter.quoted)
        return std::nullopt;
    const QByteArray upper = parameter.text.toUpper();
    static const std::pair<const char*, Numeric::Kind> kWords[] = {
        {"MIN", Numeric::Kind::Minimum}, {"MINIMUM", Numeric::Kind::Minimum},
        {"MAX", Numeric::Kind::Maximum}, {"MAXIMUM", Numeric::Kind::Maximum},
        {"DEF", Numeric::Kind::Default}, {"DEFAULT", Numeric::Kind::Default}};
    for (const auto& [word, kind] : kWords) {
        // The 0.0 has no meaning for a word; callers must look at the kind before using the value.
        if (upper == word)
            return Numeric{kind, 0.0, {}};
    }
    // Runs on the uppercased text: "1.5e3 nm" gives 1500 and NM. At least one digit is required,
    // and an E without an exponent falls to the suffix, so 5E is 5 with suffix E.
    static const QRegularExpression kNumber(
        QStringLiteral("^([+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:E[+-]?[0-9]+)?)[ \\t]*([A-Z]*)$"));
    const QRegularExpressionMatch match = kNumber.match(QString::fromLatin1(upper));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // Text that fits the pattern can still be too large for a double, such as 1E999.
    if (!ok)
        return std::nullopt;
    return Numeric{Numeric::Kind::Value, value, match.captured(2).toLatin1()};
}

std::optional<bool> boolean(const Parameter& parameter) {
    const QByteArray upper = parameter.text.toUpper();
    if (!parameter.quoted && upper == "ON")
        return true;
    if (!parameter.quoted && upper == "OFF")
        return false;
    const std::optional<Numeric> number = numeric(parameter);
    if (!number || number->kind != Numeric::Kind::Value || !number->suffix.isEmpty())
        return std::nullopt;
    // Rounded to a whole number first: 0.4 is false, 0.5 and -1 are true.
    return std::llround(number->value) != 0;
}

HeaderPattern::HeaderPattern(const char* pattern) {
    QByteArray text(pattern);
    if (text.startsWith('*')) {
        m_common = true;
        text.remove(0, 1);
    }
    // "[SENSe:]POWer[:DC]" -> optional SENSe, POWer, optional DC.
    bool optional = false;
    QByteArray word;
    const auto finish = [&] {
        // Neighbouring separators, such as the "[:" in "[:DC]", end no word and must not add an
        // empty node.
        if (word.isEmpty())
            return;
        QByteArray shortForm;
        // The capitals spell the short form: SENSe gives SENS, with SENSE as the long form.
        // Nothing between the two matches.
        for (const char c : word) {
            if (c >= 'A' && c <= 'Z')
                shortForm += c;
        }
        m_nodes.push_back({shortForm, word.toUpper(), optional});
        word.clear();
    };
    for (const char c : text) {
        if (c == '[') {
            // The finished word is stored before the flag changes, since it belongs to the old
            // state: in "POWer[:DC]" POWer stays required.
            finish();
            optional = true;
        } else if (c == ']') {
            finish();
            optional = false;
        } else if (c == ':') {
            finish();
        } else {
            word += c;
        }
    }
    // No separator follows the last word, so it is stored here.
    finish();
}

HeaderPattern::Match HeaderPattern::match(const Command& command) const {
    if (command.common != m_common)
        return Match::No;
    bool badSuffix = false;
    if (!matchFrom(command.nodes, 0, 0, &badSuffix))
        return Match::No;
    return badSuffix ? Match::BadSuffix : Match::Yes;
}

// Walks the pattern and the given nodes together. A node that fits is taken first; if it does not
// fit, or the rest then fails, an optional pattern node is skipped and the same given node is
// tried on the next one. For POW against "[SENSe:]POWer[:DC]", SENSe is skipped, POWer takes POW,
// DC is skipped, and both sides end together, which makes a match.
bool HeaderPattern::matchFrom(const QList<Node>& nodes, int pattern, int node,
                              bool* badSuffix) const {
    if (pattern == int(m_nodes.size()))
        return node == nodes.size();
    const PatternNode& expected = m_nodes[std::size_t(pattern)];
    if (node < nodes.size()) {
        // The suffix is judged only once the rest has matched, so an attempt that is given up
        // leaves badSuffix untouched.
        const Node& given = nodes[node];
        if ((given.mnemonic == expected.shortForm || given.mnemonic == expected.longForm) &&
            matchFrom(nodes, pattern + 1, node + 1, badSuffix)) {
            // One sensor, one channel: a suffix may only say 1.
            if (given.suffix != -1 && given.suffix != 1)
                *badSuffix = true;
            return true;
        }
    }
    return expected.optional && matchFrom(nodes, pattern + 1, node, badSuffix);
}

} // namespace scpi
