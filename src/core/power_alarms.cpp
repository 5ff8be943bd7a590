#include "power_alarms.h"
#include "command_helpers.h"
#include "decimal_text.h"
#include "l10n.h"
#include "notifier.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>

namespace {
// Each notification also goes to the console, so a run's alarms can be read back there.
Q_LOGGING_CATEGORY(lcAlarms, "korva.alarms")
} // namespace

void PowerAlarms::setSettings(const AlarmSettings& settings) {
    if (settings.lowWatts != m_settings.lowWatts)
        m_low = false;
    if (settings.highWatts != m_settings.highWatts)
        m_high = false;
    if (settings.nearFullScale != m_settings.nearFullScale) {
        m_fullScale = FullScale::Clear;
        m_overflowTold = false;
    }
    m_settings = settings;
}

void PowerAlarms::update(double watts, const RangeLoad& load, qint64 utcMs) {
    if (!std::isfinite(watts))
        return;
    m_readingUtcMs = utcMs;
    updateLow(watts);
    updateHigh(watts);
    updateFullScale(watts, load);
}

void PowerAlarms::clear() {
    m_low = false;
    m_high = false;
    m_fullScale = FullScale::Clear;
    m_overflowTold = false;
}

void PowerAlarms::updateLow(double watts) {
    if (!m_settings.lowWatts)
        return;
    const double line = *m_settings.lowWatts;
    if (!m_low && watts < line) {
        m_low = true;
        latchCrossing(&Latch::low, watts);
        notify(S::current().alarmLowNotice().arg(powerText(watts)));
    } else if (m_low && watts > line + clearingMargin(line)) {
        m_low = false;
    }
}

void PowerAlarms::updateHigh(double watts) {
    if (!m_settings.highWatts)
        return;
    const double line = *m_settings.highWatts;
    if (!m_high && watts > line) {
        m_high = true;
        latchCrossing(&Latch::high, watts);
        notify(S::current().alarmHighNotice().arg(powerText(watts)));
    } else if (m_high && watts < line - clearingMargin(line)) {
        m_high = false;
    }
}

void PowerAlarms::updateFullScale(double watts, const RangeLoad& load) {
    if (!m_settings.nearFullScale)
        return;
    // The near-full line and its margin as fractions of the full scale: the full scale changes
    // with the range, the fractions do not. Every range is at least 100 mW, so 2 % of its 90 %
    // line is well above the smallest margin.
    constexpr double kClearBelow = kNearFullFraction * (1.0 - kMarginFraction);
    if (load.overflow) {
        m_fullScale = FullScale::Over;
        // A beam at the overflow edge goes in and out of OverFlow: told once per episode.
        if (!m_overflowTold) {
            m_overflowTold = true;
            latchCrossing(&Latch::overflow, watts);
            notify(S::current().alarmOverflowNotice().arg(powerText(watts)));
        }
    } else if (m_fullScale == FullScale::Clear) {
        if (load.fraction >= kNearFullFraction) {
            m_fullScale = FullScale::Near;
            latchCrossing(&Latch::nearFull, watts);
            notify(S::current().alarmNearFullNotice().arg(powerText(watts)));
        }
    } else if (load.fraction < kClearBelow) {
        m_fullScale = FullScale::Clear;
        m_overflowTold = false;
    } else {
        m_fullScale = FullScale::Near;
    }
}

void PowerAlarms::notify(const QString& text) {
    qCInfo(lcAlarms).noquote() << text;
    if (m_notifier)
        m_notifier->show(Commands::toastDocument(text));
}

void PowerAlarms::latchCrossing(bool Latch::*kind, double watts) {
    ++m_latch.crossings;
    m_latch.*kind = true;
    m_latch.lastWatts = watts;
    m_latch.lastUtcMs = m_readingUtcMs;
}

double PowerAlarms::clearingMargin(double thresholdWatts) {
    return std::max(std::abs(thresholdWatts) * kMarginFraction, kMinimumMarginWatts);
}

QString PowerAlarms::powerText(double watts) {
    if (std::abs(watts) < 1.0)
        return fixedText(watts, 2, 3, " mW");
    return fixedText(watts, 2, 0, " W");
}
