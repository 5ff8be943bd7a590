// The recording cache of the measurement record: payloads batched in blocks of ten.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "logging.h"
#include "session_log.h"
#include "timers.h"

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
    m_runStartSteady = m_timers.now();
    ++m_runNumber;
    m_readingSequence = 0;
    m_feed.publishRunStarted(m_runNumber, meterIdentity(), Global::waveLengthIndex + 400);
}

void Data::endMeasurementRun() {
    // The readout shows no reading of the lost link, so none can become the reference.
    m_shown.reset();
    m_feed.publishRunEnded();
}

MeterIdentity Data::meterIdentity() const {
    return MeterIdentity{model, serialNumber, hwVersion, fwVersion};
}

void Data::noteIdentity() {
    m_feed.publishIdentity(meterIdentity());
}
