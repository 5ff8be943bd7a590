#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The SCPI program message parser: one line in, its commands out, with no socket and no meter
// behind it. Headers are case-insensitive, in their short or long forms, with optional numeric
// suffixes; `;` separates commands, and a command that follows without a leading `:` stays on
// the header path of the one before it (common `*` commands leave the path alone).
namespace scpi {

struct Node {
    QByteArray mnemonic; // upper case
    int suffix = -1;     // -1: none written
};

struct Parameter {
    QByteArray text; // trimmed; a string's text without its quotes
    bool quoted = false;
};

struct Command {
    QByteArray header; // as written, for error details
    bool common = false;
    QList<Node> nodes; // the full path from the root (a common command: one node, "IDN")
    bool query = false;
    QList<Parameter> parameters;
    // Set instead of the above when the command could not be parsed.
    int error = 0;
    QString detail;
};

// The commands of one program message in their order; a command that cannot be parsed comes
// out with its error, and nothing after it is parsed (the message is given up there).
[[nodiscard]] std::vector<Command> parseMessage(const QByteArray& line);

// A numeric parameter: a decimal number with an optional exponent and unit suffix, or one of
// MINimum, MAXimum, DEFault.
struct Numeric {
    enum class Kind { Value, Minimum, Maximum, Default };
    Kind kind = Kind::Value;
    double value = 0.0;
    QByteArray suffix; // upper case, empty when none
};
[[nodiscard]] std::optional<Numeric> numeric(const Parameter& parameter);
// ON, OFF, or a number (0 is off, any other whole number on); nullopt for anything else.
[[nodiscard]] std::optional<bool> boolean(const Parameter& parameter);

// A header pattern such as "[SENSe:]POWer[:DC]:RANGe[:UPPer]" or "*IDN": upper-case letters
// make the short form, brackets optional nodes.
class HeaderPattern {
public:
    explicit HeaderPattern(const char* pattern);
    enum class Match { No, Yes, BadSuffix };
    // Whether `command`'s header names this pattern; BadSuffix for a suffix other than 1.
    [[nodiscard]] Match match(const Command& command) const;

private:
    struct PatternNode {
        QByteArray shortForm;
        QByteArray longForm;
        bool optional = false;
    };
    [[nodiscard]] bool matchFrom(const QList<Node>& nodes, int pattern, int node,
                                 bool* badSuffix) const;
    bool m_common = false;
    std::vector<PatternNode> m_nodes;
};

} // namespace scpi
