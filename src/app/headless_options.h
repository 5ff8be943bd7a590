#pragma once
#include "headless_run.h"

#include <QCommandLineOption>
#include <QList>

class QCommandLineParser;

// The options of a headless run: --headless, --format, --duration, --count, --address,
// --reconnect, and the meter's and the record's settings (--wavelength, --range, --zero,
// --factor, --log-interval, --session-dir, --note).
class HeadlessCommandLine {
public:
    HeadlessCommandLine();
    void addTo(QCommandLineParser& parser) const;
    // True when --headless was given. Refuses (status exit_status::kUsage) a headless-only
    // option without it, or an unusable value.
    [[nodiscard]] bool headless(const QCommandLineParser& parser) const;
    [[nodiscard]] HeadlessOptions read(const QCommandLineParser& parser) const;
    // The exit statuses and the headless run, for --help.
    [[nodiscard]] static QString description();

    static constexpr qint64 kMaxCount = 1'000'000'000'000;
    static constexpr int kMaxDurationS = 30 * 24 * 3600;

private:
    QCommandLineOption m_headless;
    QCommandLineOption m_format;
    QCommandLineOption m_duration;
    QCommandLineOption m_count;
    QCommandLineOption m_address;
    QCommandLineOption m_reconnect;
    QCommandLineOption m_wavelength;
    QCommandLineOption m_range;
    QCommandLineOption m_zero;
    QCommandLineOption m_factor;
    QCommandLineOption m_logInterval;
    QCommandLineOption m_sessionDirectory;
    QCommandLineOption m_note;
    [[nodiscard]] QList<const QCommandLineOption*> headlessOnly() const;
};
