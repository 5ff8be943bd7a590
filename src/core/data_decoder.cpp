// The reply decoder of the measurement record: notifications are cut into reply lines and each
// line is applied to the record by its two-letter code.
#include "commands.h"
#include "data_process.h"
#include "decimal_text.h"
#include "global.h"
#include "logging.h"
#include "reading_scale.h"
#include "screen_registry.h"
#include "timers.h"

#include <QDateTime>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {
// The data indicator beside the readout lights this long at every display refresh.
constexpr int kFlashMilliseconds = 30;
// Until the meter has reported its range, a display refresh asks for it again this much later,
// and at most once per interval.
constexpr int kRangeQueryDelayMilliseconds = 10;
constexpr qint64 kRangeQueryIntervalMilliseconds = 1000;
// The pieces of one reply line arrive back to back, within a connection event or the next one
// (connection intervals are at most 50 ms on the usual stacks). A notification that starts a new
// reply after a longer pause means the unfinished line before it will never end.
constexpr qint64 kLineJoinGapMilliseconds = 60;

bool startsWithReplyCode(QByteArrayView bytes) {
    static constexpr const char* kCodes[] = {"PO", "TP", "WA", "RA", "MO", "VE", "BD", "XN",
                                             "CC", "FA", "FB", "FC", "FD", "FE", "FF", "FG"};
    if (bytes.size() < 2)
        return false;
    const QByteArrayView code = bytes.first(2);
    return std::any_of(std::begin(kCodes), std::end(kCodes),
                       [&](const char* known) { return code == QByteArrayView(known, 2); });
}

QString wattText(double milliwatts, int decimals) {
    return fixedText(milliwatts, decimals, -3);
}
} // namespace

void Data::update(const QByteArray& bytes) {
    // The meter's lines may be cut anywhere by the link, even inside a multi-byte character, so
    // the text after the last LF waits (as bytes) for the rest of its line, unless a new reply
    // comes after a pause instead: then the unfinished line is dropped and the reply kept.
    const qint64 now = m_timers.now();
    if (!m_pendingLine.isEmpty() && now - m_pendingSince > kLineJoinGapMilliseconds &&
        startsWithReplyCode(bytes)) {
        qCWarning(lcProtocol).noquote()
            << "unfinished reply line dropped, a new reply came" << (now - m_pendingSince)
            << "ms later:" << QString::fromLatin1(m_pendingLine.toPercentEncoding(" .-"));
        m_pendingLine.clear();
    }
    const QByteArray text = m_pendingLine.isEmpty() ? bytes : m_pendingLine + bytes;
    m_pendingLine.clear();
    const qsizetype complete = text.lastIndexOf('\n') + 1;

    if (complete > 0) {
        const QByteArrayView lines = QByteArrayView(text).first(complete);
        // Readings are plain ASCII, which is valid UTF-8 as it stands.
        if (std::all_of(lines.begin(), lines.end(), [](char c) { return uchar(c) < 0x80; })) {
            handleLines(QString::fromLatin1(lines));
        } else {
            // A stray byte spoils only the line that holds it: the readings beside it count.
            for (qsizetype start = 0; start < lines.size();) {
                const qsizetype end =
                    std::find(lines.begin() + start, lines.end(), '\n') - lines.begin() + 1;
                const QByteArrayView line = lines.sliced(start, end - start);
                QStringDecoder decoder(QStringDecoder::Utf8);
                const QString decoded = decoder(line);
                if (decoder.hasError())
                    qCWarning(lcProtocol) << "reply line is not valid UTF-8, dropped:"
                                          << line.toByteArray().toHex(' ');
                else
                    handleLines(decoded);
                start = end;
            }
        }
    }

    const qsizetype restSize = text.size() - complete;
    if (restSize > kMaxPendingLine) {
        qCWarning(lcProtocol) << "reply line longer than" << kMaxPendingLine
                              << "bytes without an end; dropped" << restSize << "bytes";
        return;
    }
    if (restSize > 0) {
        m_pendingLine = text.sliced(complete);
        m_pendingSince = now;
    }
}

void Data::handleLines(const QString& lines) {
    for (qsizetype start = 0; start < lines.size();) {
        const qsizetype lineFeed = lines.indexOf(QLatin1Char('\n'), start);
        handleLine(QStringView(lines).sliced(start, lineFeed - start));
        start = lineFeed + 1;
    }
}

void Data::clearPendingLine() {
    m_pendingLine.clear();
}

void Data::handleLine(QStringView line) {
    if (line.size() < 3) {
        qCInfo(lcProtocol) << "reply line too short, ignored:" << line;
        return;
    }
    const QStringView code = line.first(2);
    // The last character is the CR; a line that lost it loses its last character instead.
    const QStringView payload = line.sliced(2, line.size() - 3);

    if (code == u"PO") {
        handlePower(payload);
    } else if (code == u"TP") {
        temperatureText = payload.toString() + QStringLiteral(" \u00B0C");
    } else if (code == u"WA") {
        const QStringView digits =
            payload.startsWith(QLatin1Char('0')) ? payload.sliced(1) : payload;
        bool ok = false;
        const int nanometres = digits.toInt(&ok, 10);
        // A negative wavelength is no reading, and the lowest ones would overflow the index.
        if (!ok || nanometres < 0) {
            qCWarning(lcProtocol) << "wavelength reply is not a wavelength, ignored:" << payload;
            return;
        }
        Global::meter().waveLengthIndex = nanometres - 400;
    } else if (code == u"RA") {
        if (m_rangeQueries > 1)
            qCInfo(lcProtocol) << "the meter told its range after" << m_rangeQueries << "queries";
        m_rangeQueries = 0;
        rangeCode = payload.toString();
        updatePowerMark(rangeCode);
        updateRangeButton();
        selectOuterSetState();
    } else if (code == u"MO") {
        model = payload.toString();
        applyModel(model);
        noteIdentity();
    } else if (code == u"VE") {
        hwVersion = payload.toString();
        noteIdentity();
    } else if (code == u"BD") {
        fwVersion = payload.toString();
        noteIdentity();
    } else if (code == u"XN") {
        serialNumber = payload.toString();
        noteIdentity();
    } else if (code == u"CC") {
        calibrateData += payload;
        calibrateData += QStringLiteral("\r\n");
        selectOuterSetState();
    } else if (QString* field = parameterField(code)) {
        *field = payload.toString();
    } else {
        qCInfo(lcProtocol) << "unknown reply code, line ignored:" << line;
    }
}

QString* Data::parameterField(QStringView code) {
    // The seven parameter replies FA..FG each set their field as they stand.
    static constexpr QString Data::*kFields[] = {&Data::valueFA, &Data::valueFB, &Data::valueFC,
                                                 &Data::valueFD, &Data::valueFE, &Data::valueFF,
                                                 &Data::valueFG};
    if (code.size() != 2 || code[0] != u'F' || code[1] < u'A' || code[1] > u'G')
        return nullptr;
    return &(this->*kFields[code[1].unicode() - u'A']);
}

void Data::handlePower(QStringView payload) {
    if (Global::meter().isHold) {
        // The mean after a Hold is of readings taken after it.
        m_average.restart();
        return;
    }

    // A payload that is no finite number, or that the correction factor carries beyond the
    // finite numbers, would poison the statistics, the chart and every output; it is not
    // recorded either, so the files hold only readings.
    const std::optional<double> parsed = readDecimal(payload);
    const double value = parsed.value_or(0.0);
    if (!parsed || !std::isfinite(value)) {
        qCWarning(lcProtocol) << "power reply is not a number, dropped:" << payload;
        return;
    }
    const double corrected = value * m_readout.factor;
    if (!std::isfinite(corrected)) {
        qCWarning(lcProtocol) << "power reply" << payload << "times the correction factor"
                              << m_readout.factor << "is beyond any number, dropped";
        return;
    }
    const Reading reading =
        makeReading(payload, value, corrected, rangeLoad(rangeCode, value).overflow);

    powerText = reading.payload;
    cacheData(powerText);
    // Every reading goes into the readout's mean, whether or not this one is shown.
    m_average.add(value, reading.elapsedMs, reading.overRange);

    ++refreshCount;
    if (refreshCount == refreshDivider) {
        refreshCount = 0;
        refreshDisplay(value);
    }

    // What the beam carries: the chart and the statistics work with the corrected power.
    ++combineCount;
    combineSum += corrected;
    if (combineCount >= Global::meter().combinPowerCount) {
        updatePowerPointDy(combineSum / combineCount);
        combineCount = 0;
        combineSum = 0.0;
        updateLisenedPoints();
    }

    updateAvg(corrected);
    // The session log, the outputs, the stability figures, the alarms, the tuning peak.
    m_feed.publish(reading);
    // The tuning view follows every reading, not only those the readout shows.
    selectNewReading();
}

Reading Data::makeReading(QStringView payload, double value, double corrected, bool overRange) {
    Reading reading;
    reading.run = m_runNumber;
    reading.sequence = ++m_readingSequence;
    // One stamp of each clock, shared by every output of this reading.
    reading.utcMs = wallNow();
    reading.elapsedMs = m_timers.now() - m_runStartSteady;
    reading.payload = payload.toString();
    reading.rawMw = value;
    reading.correctionFactor = m_readout.factor;
    reading.powerMw = corrected;
    reading.rangeCode = rangeCode;
    reading.wavelengthNm = Global::meter().waveLengthIndex + 400;
    reading.overRange = overRange;
    return reading;
}

void Data::refreshDisplay(double value) {
    // With averaging on the readout shows the window's mean; an over-range reading (no mean)
    // shows as itself, OverFlow.
    const ShownReading shown = averagedReading().value_or(ShownReading{value, powerText});
    if (showReading(shown.value, shown.text)) {
        m_shown = shown;
    } else {
        // No range reported yet: the readout waits, and the meter is asked again, at most once
        // a second: a meter that does not answer is not flooded, nor is the console.
        const qint64 now = m_timers.now();
        if (m_rangeQueries == 0 || now - m_lastRangeQueryAt >= kRangeQueryIntervalMilliseconds) {
            if (m_sendStringDelay)
                m_sendStringDelay(Command::queryRange, kRangeQueryDelayMilliseconds);
            if (m_rangeQueries == 0)
                qCInfo(lcProtocol) << "获取量程已再次发送！";
            ++m_rangeQueries;
            m_lastRangeQueryAt = now;
        }
    }
    flashIndicator();
}

bool Data::showReading(double value, const QString& text) {
    // The range decides OverFlow and the progress from what the sensor got; the number shown
    // is the corrected power in the chosen unit, or the meter's own text when nothing is chosen.
    const bool plain = m_readout.isPlain();
    const double fs0 = Global::meter().fullScale0;
    const double fs1 = Global::meter().fullScale1;
    const double fs2 = Global::meter().fullScale2;
    const double limit0 = bandLimit(Global::meter().fullScale0);
    const double limit1 = bandLimit(Global::meter().fullScale1);
    const double limit2 = bandLimit(Global::meter().fullScale2);

    const auto showMeter = [&](const QString& display, const QString& unit) {
        Global::meter().meterDisplay = display;
        Global::meter().meterUnit = unit;
        if (plain) {
            Global::meter().powerDisplay = display;
            Global::meter().powerUnit = unit;
        } else {
            showConverted(value);
        }
    };
    const auto showMilliwatts = [&] {
        showMeter(text, QStringLiteral("mW"));
        progressValue = value / fs0;
    };
    const auto showWatts = [&](int decimals, double fullScale) {
        showMeter(wattText(value, decimals), QStringLiteral("W"));
        progressValue = value / fullScale;
    };
    const auto showOverRange = [] {
        Global::meter().powerDisplay = Global::meter().meterDisplay = QStringLiteral("OverFlow");
        Global::meter().powerUnit = Global::meter().meterUnit = QStringLiteral("-");
    };

    if (rangeCode == u"3") {
        if (value < limit0) {
            showMilliwatts();
            updatePowerMark(QStringLiteral("0"));
        } else if (value < limit1) {
            showWatts(3, fs1);
            updatePowerMark(QStringLiteral("1"));
        } else if (value < limit2) {
            showWatts(2, fs2);
            updatePowerMark(QStringLiteral("2"));
        } else {
            showOverRange();
        }
    } else if (rangeCode == u"0") {
        value < limit0 ? showMilliwatts() : showOverRange();
    } else if (rangeCode == u"1") {
        value < limit1 ? showWatts(3, fs1) : showOverRange();
    } else if (rangeCode == u"2") {
        value < limit2 ? showWatts(2, fs2) : showOverRange();
    } else {
        return false;
    }
    return true;
}

void Data::flashIndicator() {
    Global::meter().hideFlash = false;
    selectOuterSetState();
    m_timers.singleShot(kFlashMilliseconds, [] {
        Global::meter().hideFlash = true;
        selectOuterSetState();
    });
}

void Data::applyModel(const QString& name) {
    struct ModelRanges {
        const char16_t* name;
        int fullScale0, fullScale1, fullScale2;
        const char16_t *label0, *label1, *label2;
    };
    static constexpr ModelRanges kModels[] = {
        {u"RZA-20H", 200, 2000, 20000, u"200mW", u"2 W", u"20 W"},
        {u"RZA-40H", 400, 4000, 40000, u"400mW", u"4 W", u"40 W"},
        {u"RZA-10H", 100, 1000, 10000, u"100mW", u"1 W", u"10 W"},
    };
    for (const ModelRanges& m : kModels) {
        if (name != QStringView(m.name))
            continue;
        Global::meter().fullScale0 = m.fullScale0;
        Global::meter().fullScale1 = m.fullScale1;
        Global::meter().fullScale2 = m.fullScale2;
        Global::meter().rangeLabel0 = QString::fromUtf16(m.label0);
        Global::meter().rangeLabel1 = QString::fromUtf16(m.label1);
        Global::meter().rangeLabel2 = QString::fromUtf16(m.label2);
        return;
    }
    qCInfo(lcProtocol) << "unknown model" << name << "- keeping the ranges of the previous one";
}
