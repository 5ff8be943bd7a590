/*
 * Defines the options for derived channels and turns their texts into entries of the run's
 * options. addTo() has to register them before the parser runs, since read() looks the values up
 * by the same option objects. read() checks the number of channels and the shared tolerance first,
 * then has definition() parse each text. Bad input goes to refuse().
 */
#include "derive_options.h"
#include "meter_set.h"
#include "usage_error.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
// Used for the error text only: the words accepted are those DerivedChannels::kindFromWord()
// knows, so a new kind has to be added here and in the help text as well.
const QString kKinds = QStringLiteral("ratio, ratio_db, difference or sum");
} // namespace

DeriveCommandLine::DeriveCommandLine()
    : m_derive(QStringLiteral("derive"),
               QStringLiteral("Record a channel derived from two meters: ratio (A/B), ratio_db "
                              "(10·log10 A/B), difference (A−B) or sum (A+B), optionally with "
                              "the meters' numbers (\"ratio:2,1\"; 1,2 when left out). Up to "
                              "four times; each channel has its own log in the session folder."),
               QStringLiteral("kind[:A,B]")),
      m_tolerance(QStringLiteral("pair-tolerance"),
                  QStringLiteral("With --derive: pair readings of the two meters at most this "
                                 "many milliseconds apart (default: half the slower meter's "
                                 "interval)."),
                  QStringLiteral("ms")) {}

void DeriveCommandLine::addTo(QCommandLineParser& parser) const {
    parser.addOptions({m_derive, m_tolerance});
}

DerivedChannels::Definition DeriveCommandLine::definition(const QString& text) {
    // The meters come as a pair or not at all: "ratio" and "ratio:2,1" match, "ratio:2" doesn't.
    // The digits 1 to 4 are written out here, so they must change together with
    // MeterSet::kMaxMeters, which the message quotes.
    static const QRegularExpression kForm(QStringLiteral("^([a-z_]+)(?::([1-4]),([1-4]))?$"));
    const QRegularExpressionMatch match = kForm.match(text);
    const std::optional<DerivedKind> kind =
        match.hasMatch() ? DerivedChannels::kindFromWord(match.captured(1)) : std::nullopt;
    // Empty both for a text of the wrong form and for an unknown word. The *kind below relies on
    // refuse() not returning.
    if (!kind)
        refuse(QStringLiteral("--derive needs %1, optionally with two meter numbers from 1 to %2 "
                              "(\"ratio:2,1\"), not \"%3\".")
                   .arg(kKinds)
                   .arg(MeterSet::kMaxMeters)
                   .arg(text));
    DerivedChannels::Definition definition;
    definition.kind = *kind;
    // Meters count from 1 on the command line and from 0 in the definition: "ratio:2,1" gives
    // meterA 1 and meterB 0. Without a pair the definition keeps its defaults.
    if (match.hasCaptured(2)) {
        definition.meterA = match.captured(2).toInt() - 1;
        definition.meterB = match.captured(3).toInt() - 1;
    }
    if (definition.meterA == definition.meterB)
        refuse(QStringLiteral("--derive needs two different meters, not \"%1\".").arg(text));
    return definition;
}

void DeriveCommandLine::read(const QCommandLineParser& parser, Instrument::Options& options) const {
    const QStringList texts = parser.values(m_derive);
    if (texts.size() > DerivedChannels::kMaxChannels)
        refuse(QStringLiteral("--derive can be given at most %1 times.")
                   .arg(DerivedChannels::kMaxChannels));
    // Stays empty without --pair-tolerance, and every channel then carries an empty tolerance.
    std::optional<qint64> tolerance;
    if (parser.isSet(m_tolerance)) {
        if (texts.isEmpty())
            refuse(QStringLiteral("--pair-tolerance sets the pairing of --derive: add --derive."));
        bool ok = false;
        const qint64 ms = parser.value(m_tolerance).toLongLong(&ok);
        // "5ms", an empty value or a number too large for qint64 leaves ok false; 0 and negative
        // numbers fail the range.
        if (!ok || ms < 1 || ms > kMaxToleranceMs)
            refuse(QStringLiteral("--pair-tolerance needs a whole number of milliseconds from 1 "
                                  "to %1, not \"%2\".")
                       .arg(kMaxToleranceMs)
                       .arg(parser.value(m_tolerance)));
        tolerance = ms;
    }
    for (const QString& text : texts) {
        DerivedChannels::Definition derived = definition(text);
        derived.toleranceMs = tolerance;
        options.derivedChannels.push_back(derived);
    }
}
