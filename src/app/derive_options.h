#pragma once
#include "derived_channels.h"
#include "instrument.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// The derived channels of the command line: --derive KIND[:A,B] (ratio, ratio_db, difference or
// sum of meters A and B, numbered from 1 in the order the run reads them; 1,2 when left out),
// up to four times, and --pair-tolerance MS for all of them.
class DeriveCommandLine {
public:
    DeriveCommandLine();
    void addTo(QCommandLineParser& parser) const;
    // Refuses (status exit_status::kUsage) an unknown kind, a meter number outside 1..4, the
    // same meter twice, or a tolerance outside 1..kMaxToleranceMs.
    void read(const QCommandLineParser& parser, Instrument::Options& options) const;
    [[nodiscard]] static DerivedChannels::Definition definition(const QString& text);

    static constexpr qint64 kMaxToleranceMs = DerivedChannels::kMaxToleranceMs;

private:
    QCommandLineOption m_derive;
    QCommandLineOption m_tolerance;
};
