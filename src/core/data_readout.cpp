// The readout choice of the measurement record: unit, correction factor and reference, how a
// reading and the statistics look in them, and their saved settings.
#include "data_process.h"
#include "decimal_text.h"
#include "global.h"
#include "logging.h"
#include "readout_settings.h"
#include "screen_registry.h"
#include "settings.h"

void Data::applySavedReadout() {
    m_readout = readout_settings::load(m_store);
    // Until the first reading the readout shows its placeholder with the chosen unit.
    if (m_readout.unit != ReadoutUnit::Watt)
        Global::meter().powerUnit = readout::unitKey(m_readout.unit);
    Global::meter().coordinate.scale = PowerScale::of(m_readout);
    m_average.setWindow(Settings(m_store).value(settings::readoutAveraging));
}

void Data::showConverted(double value) {
    const ReadoutText shown =
        readout::text(value * m_readout.factor, m_readout.unit, m_readout.referenceMw,
                      WattBands{Global::meter().fullScale0, Global::meter().fullScale1});
    Global::meter().powerDisplay = shown.number;
    Global::meter().powerUnit = shown.unit;
}

std::optional<QString> Data::readoutStatisticsText(double value) const {
    // The statistics already hold corrected powers.
    if (m_readout.unit == ReadoutUnit::Watt)
        return statisticsText(value);
    const ReadoutText shown =
        readout::text(value, m_readout.unit, m_readout.referenceMw,
                      WattBands{Global::meter().fullScale0, Global::meter().fullScale1});
    if (shown.number == readout::kPlaceholder)
        return readout::kPlaceholder;
    return shown.number + shown.unit;
}

void Data::showReadoutAgain() {
    if (m_shown) {
        showReading(m_shown->value, m_shown->text);
    } else {
        Global::meter().powerUnit = m_readout.unit == ReadoutUnit::Watt
                                        ? QStringLiteral("mW")
                                        : readout::unitKey(m_readout.unit);
    }
    if (avgCount > 0) {
        if (const auto text = readoutStatisticsText(avgPower))
            avgPowerText = *text;
        if (const auto text = readoutStatisticsText(minPower))
            minPowerText = *text;
        if (const auto text = readoutStatisticsText(maxPower))
            maxPowerText = *text;
    }
    if (m_markBand >= 0)
        updatePowerMark(QString::number(m_markBand));
    // The chart draws and labels its power axis in the readout's unit too.
    Global::meter().coordinate.scale = PowerScale::of(m_readout);
    updateLisenedPoints();
    selectOuterSetState();
}

std::optional<double> Data::shownPower() const {
    if (!m_shown)
        return std::nullopt;
    return m_shown->value * m_readout.factor;
}

void Data::setReadoutUnit(ReadoutUnit unit) {
    m_readout.unit = unit;
    showReadoutAgain();
    if (!readout_settings::saveUnit(m_store, unit))
        qCWarning(lcSettings) << "could not save the readout unit";
}

bool Data::setCorrectionFactor(double factor, bool save) {
    if (!readout::isValidFactor(factor)) {
        qCWarning(lcSettings) << "correction factor" << factor << "is not a number from"
                              << readout::kMinFactor << "to" << readout::kMaxFactor << "; keeping"
                              << m_readout.factor;
        return false;
    }
    // Readings taken so far keep the factor they were taken with: the factor changes with the
    // optics, and those readings came through the old ones.
    m_readout.factor = factor;
    showReadoutAgain();
    if (save && !readout_settings::saveFactor(m_store, factor))
        qCWarning(lcSettings) << "could not save the correction factor";
    return true;
}

Data::ReferenceResult Data::setReferenceFromReading() {
    const std::optional<double> power = shownPower();
    if (!power)
        return ReferenceResult::NoReading;
    if (!readout::isValidReference(*power))
        return ReferenceResult::NotPositive;
    m_readout.referenceMw = *power;
    showReadoutAgain();
    if (!readout_settings::saveReference(m_store, m_readout.referenceMw))
        qCWarning(lcSettings) << "could not save the readout reference";
    return ReferenceResult::Set;
}

void Data::restoreReadoutDefaults() {
    m_readout = ReadoutChoice{};
    m_average.setWindow(AveragingWindow::off());
    showReadoutAgain();
    const bool removed = readout_settings::remove(m_store);
    if (!Settings(m_store).reset(settings::readoutAveraging) || !removed)
        qCWarning(lcSettings) << "could not remove the saved readout choice";
}

bool Data::setAveraging(const AveragingWindow& window) {
    if (!window.isValid()) {
        qCWarning(lcSettings).noquote()
            << "averaging" << averagingText(window) << "is outside 1 to"
            << AveragingWindow::kMaxCount << "readings or" << AveragingWindow::kMinSeconds << "to"
            << AveragingWindow::kMaxSeconds << "s; keeping" << averagingText(averaging());
        return false;
    }
    if (window == averaging())
        return true;
    // The mean starts afresh; the reading on display stays until the next refresh.
    m_average.setWindow(window);
    const bool saved = window.isOn() ? Settings(m_store).set(settings::readoutAveraging, window)
                                     : Settings(m_store).reset(settings::readoutAveraging);
    if (!saved)
        qCWarning(lcSettings) << "could not save the readout averaging";
    return true;
}

std::optional<Data::ShownReading> Data::averagedReading() const {
    const std::optional<double> mean = m_average.mean();
    if (!mean)
        return std::nullopt;
    // The latest reading is always in the window: alone there, it is shown as the meter wrote
    // it. A mean is written with as many decimals as the meter's text has ("12.30": two).
    if (m_average.size() == 1)
        return ShownReading{*mean, powerText};
    const qsizetype point = powerText.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        while (point + 1 + decimals < powerText.size() && powerText[point + 1 + decimals].isDigit())
            ++decimals;
    return ShownReading{*mean, fixedText(*mean, decimals)};
}
