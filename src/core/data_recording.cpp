// The recording cache of the measurement record: payloads batched in blocks of ten.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "logging.h"
#include "session_log.h"
#include "timers.h"

#include <QDateTime>

void Data::cacheData(const QString& text) {
    cacheText += text;
    cacheText += QLatin1Char(',');
    ++cacheCount;
    ++m_recordedInRun;
    if (cacheCount == 10) {
        m_storage.writeFile(cacheText);
        qCDebug(lcRecording).noquote() << "写入数据" << cacheText;
        cacheCount = 0;
        cacheText.resize(0); // keeps its memory for the next block
    }
}

void Data::flushCache() {
    // At program end: the values of an incomplete block, and any block still waiting for a
    // retry, go to the file.
    if (cacheCount > 0 || m_storage.pendingBytes() > 0)
        m_storage.writeFile(cacheText);
    cacheCount = 0;
    cacheText.clear();
}

void Data::startMeasurementRun() {
    // The readout's mean holds only readings of this link.
    m_average.restart();
    if (m_runInterrupted) {
        // The link is back: the run goes on where it stopped.
        m_runInterrupted = false;
        startChartSegment();
        m_feed.publishLinkNews(LinkNews{LinkNews::Kind::Back, 0, wallNow()});
        return;
    }
    m_runStartSteady = m_timers.now();
    ++m_runNumber;
    m_readingSequence = 0;
    // The marks of the run that ended stay in its session log.
    m_marks.clear();
    placeChartMarks();
    m_feed.publishRunStarted(m_runNumber, meterIdentity(), Global::meter().waveLengthIndex + 400);
}

void Data::endMeasurementRun() {
    // The readout shows no reading of the lost link, so none can become the reference.
    m_shown.reset();
    m_average.restart();
    m_runInterrupted = false;
    m_feed.publishRunEnded();
}

void Data::interruptMeasurementRun() {
    m_shown.reset();
    m_average.restart();
    if (m_runNumber == 0 || m_runInterrupted)
        return;
    m_runInterrupted = true;
    m_feed.publishLinkNews(LinkNews{LinkNews::Kind::Lost, 0, wallNow()});
}

void Data::noteReconnectAttempt(int attempt) {
    if (m_runInterrupted)
        m_feed.publishLinkNews(LinkNews{LinkNews::Kind::Attempt, attempt, wallNow()});
}

void Data::noteRun(const QByteArray& key, const QString& value) {
    m_feed.publishRunNote(RunNote{key, value, wallNow()});
}

qint64 Data::wallNow() const {
    return m_wallClock ? m_wallClock() : QDateTime::currentMSecsSinceEpoch();
}

MeterIdentity Data::meterIdentity() const {
    return MeterIdentity{model, serialNumber, hwVersion, fwVersion, m_meterAddress};
}

void Data::noteIdentity() {
    m_feed.publishIdentity(meterIdentity());
}
