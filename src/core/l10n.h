/*
 * Keeps the program's message keys and English texts in one list and declares from it one accessor
 * per key on S, so that a misspelt key is a compile error and not a missing text at run time. The
 * list is a macro that takes another macro, X, and applies it to each pair of key and text; it
 * stays defined after this header, so a source that includes it can expand the same list for a
 * purpose of its own. Screens take S::current() and call the accessor they need. S::load changes
 * the language for the whole program, and AppLocalizationDelegate only forwards to it. A text
 * fetched earlier is a plain QString and does not follow a later load, so whoever shows it has to
 * fetch it again.
 */
#pragma once
#include <QString>

// The message keys that the screens and the core read, each with its English text. The Chinese
// texts live in the translation source assets/translations/korva_zh.ts (context "S", the key as
// disambiguation). Four keys of the catalogue (btNotOpen, dataContent, faildConnect,
// softwareVersion) have no accessor here; catalogueText() reaches every key.
#define KORVA_MESSAGES(X)                                                                          \
    X(accmulate, "Accmulate")                                                                      \
    X(addChannel, "Add channel")                                                                   \
    X(addChannelAdd, "Add")                                                                        \
    X(addChannelBadTolerance, "The tolerance is a whole number of ms from 1 to %1, or empty")      \
    X(addChannelFull, "%1 channels are derived already: remove one first")                         \
    X(addChannelHint, "A value computed from two meters, logged in a file of its own")             \
    X(addChannelKind, "Kind")                                                                      \
    X(addChannelMeterA, "Meter A")                                                                 \
    X(addChannelMeterB, "Meter B")                                                                 \
    X(addChannelNoMeter, "That meter is not read any more: pick another")                          \
    X(addChannelSameMeter, "Meter A and meter B must be two different meters")                     \
    X(addChannelTolerance, "Pairing tolerance (ms)")                                               \
    X(addChannelToleranceHint, "Empty: automatic")                                                 \
    X(addMeter, "Add meter")                                                                       \
    X(addMeterAddress, "Address")                                                                  \
    X(addMeterConnect, "Connect")                                                                  \
    X(addMeterFull, "%1 meters are read already: remove one first")                                \
    X(addMeterLabel, "Name (optional)")                                                            \
    X(addMeterName, "Name")                                                                        \
    X(addMeterNoneFound, "No meter found")                                                         \
    X(addMeterNoPick, "Pick a meter in the list first")                                            \
    X(addMeterPick, "Pick a meter, then press Connect")                                            \
    X(addMeterScanAgain, "Scan again")                                                             \
    X(addMeterScanning, "Looking for meters...")                                                   \
    X(addMeterSignal, "Signal")                                                                    \
    X(addMeterTaken, "This meter is read already")                                                 \
    X(alarmAcknowledgeHint, "Alarms that crossed their lines. Click to acknowledge.")              \
    X(alarmBadgeHigh, "HIGH")                                                                      \
    X(alarmBadgeLatched, "%1 ×%2 · %3 at %4")                                                      \
    X(alarmBadgeLow, "LOW")                                                                        \
    X(alarmBadgeNearFull, "NEAR FULL SCALE")                                                       \
    X(alarmBadgeOverflow, "OVERFLOW")                                                              \
    X(alarmHigh, "High alarm")                                                                     \
    X(alarmHighNotice, "Power above the high alarm: %1")                                           \
    X(alarmLow, "Low alarm")                                                                       \
    X(alarmLowNotice, "Power below the low alarm: %1")                                             \
    X(alarmNearFull, "Near full scale")                                                            \
    X(alarmNearFullNotice, "Power near the full scale of the range: %1")                           \
    X(alarmOff, "Off")                                                                             \
    X(alarmOn, "On")                                                                               \
    X(alarmOverflowNotice, "Power over the range (OverFlow): %1")                                  \
    X(alarms, "Alarms")                                                                            \
    X(apiClearToken, "Clear")                                                                      \
    X(apiCommandsRefused, "Commands refused: no token")                                            \
    X(apiCommandsWithToken, "Commands need the token")                                             \
    X(apiFailed, "Port %1 cannot be used")                                                         \
    X(apiHeading, "Local API")                                                                     \
    X(apiListen, "Listen")                                                                         \
    X(apiListening, "Listening on %1")                                                             \
    X(apiPort, "Port")                                                                             \
    X(apiToken, "Token")                                                                           \
    X(apiTokenNone, "None")                                                                        \
    X(apiTokenSaved, "Saved")                                                                      \
    X(appTitle, "KORVA Laser Power Meter")                                                         \
    X(appVersion, "App Version:")                                                                  \
    X(auto_, "Auto")                                                                               \
    X(averaging, "Averaging")                                                                      \
    X(averagingCount, "avg %1")                                                                    \
    X(averagingSeconds, "avg %1 s")                                                                \
    X(averagingOff, "Off")                                                                         \
    X(averagingReadings, "Readings")                                                               \
    X(averagingTime, "Seconds")                                                                    \
    X(averagingCountInvalid, "The number of readings must be a whole number from 1 to 1000.")      \
    X(averagingSecondsInvalid, "The time must be from 0.1 to 3600 seconds.")                       \
    X(bluetoothConnected, "Bluetooth connected!")                                                  \
    X(bluetoothDisconnected, "Bluetooth disconnected!")                                            \
    X(calibrate, "Calibrate")                                                                      \
    X(calibrateDevice, "Calibrate Device")                                                         \
    X(calibratePassword, "Calibration Password")                                                   \
    X(cancel, "Cancel")                                                                            \
    X(change, "Change")                                                                            \
    X(chart, "Chart")                                                                              \
    X(chartAllMeters, "All meters: every meter's curve on one axis")                               \
    X(chartCopyImage, "Copy the chart image")                                                      \
    X(chartExplorerHint,                                                                           \
      "Wheel zoom, drag pan, Shift+drag box zoom, double-click back; + − ← → Home; H histogram")   \
    X(chartExportCsv, "Save the visible points as CSV")                                            \
    X(chartExportPng, "Save the chart as PNG")                                                     \
    X(chartExportPng2x, "Save the chart as PNG at double size")                                    \
    X(chartFreeze, "Freeze the chart to zoom and export (Space); readings go on")                  \
    X(chartHistogram, "Histogram")                                                                 \
    X(chartHistogramMean, "mean")                                                                  \
    X(chartHistogramMinusSd, "−σ")                                                                 \
    X(chartHistogramPlusSd, "+σ")                                                                  \
    X(chartLive, "Back to the live chart (Space or double-click)")                                 \
    X(chartOpenLog, "Open a session log in a replay window")                                       \
    X(chartPaused, "Paused %1")                                                                    \
    X(chartShownMeter, "Shown meter: this meter's curve alone")                                    \
    X(chooseFolder, "Choose")                                                                      \
    X(clear, "Clear")                                                                              \
    X(confirm, "Confirm")                                                                          \
    X(confirmChange, "Confirm")                                                                    \
    X(connected, "Conned")                                                                         \
    X(connecting, "Conning")                                                                       \
    X(correctionFactor, "Correction factor")                                                       \
    X(currentColor, "Current")                                                                     \
    X(currentPower, "Current: ")                                                                   \
    X(dataSent, "Calibration Data sent successfully!")                                             \
    X(derivedChannels, "Channels")                                                                 \
    X(derivedChannelsCount, "%1 of %2")                                                            \
    X(derivedDifference, "Difference A−B")                                                         \
    X(derivedFrom, "%1 of %2 and %3")                                                              \
    X(derivedRatio, "Ratio A/B")                                                                   \
    X(derivedRatioDb, "Ratio A/B in dB")                                                           \
    X(derivedSum, "Sum A+B")                                                                       \
    X(device, "Device")                                                                            \
    X(deviceInfo, "Device Information")                                                            \
    X(deviceModel, "Device Model:")                                                                \
    X(deviceName, "Device Name: ")                                                                 \
    X(deviceNotFound, "Device not found!")                                                         \
    X(digital, "Digital")                                                                          \
    X(disConnected, "NoConn")                                                                      \
    X(disConnecting, "DisConnIng")                                                                 \
    X(energy, "Energy: ")                                                                          \
    X(energyReset, "Reset energy")                                                                 \
    X(energySinceReset, "Since reset: ")                                                           \
    X(energyShow, "Show energy")                                                                   \
    X(exportFailed, "Could not save the file: %1")                                                 \
    X(factorInvalid, "The factor must be a number from 0.000001 to 1000000.")                      \
    X(faildSendData, "The device is not connected and cannot send data!")                          \
    X(fileNotRegular, "Not a regular file, left untouched: %1")                                    \
    X(meterNumbered, "Meter %1")                                                                   \
    X(meterRemove, "Remove")                                                                       \
    X(meterRename, "Rename…")                                                                      \
    X(meterRenameHint, "Empty: named by its serial number or address")                             \
    X(meterRenameTitle, "Meter name")                                                              \
    X(meters, "Meters")                                                                            \
    X(metersCount, "%1 of %2")                                                                     \
    X(mqttLost, "Connection to %1 lost, retrying")                                                 \
    X(mqttHostNotFound, "The broker's host %1 was not found, retrying")                            \
    X(mqttNoAnswer, "%1 accepted the connection but did not answer MQTT, retrying")                \
    X(mqttTlsFailed, "%1 broke off TLS: is it a plain MQTT port? Retrying")                        \
    X(mqttClosedEarly, "%1 closed without answering MQTT: does it want TLS? Retrying")             \
    X(mqttNoBroker, "On, but no broker is set: enter the broker's host")                           \
    X(mqttNotReached, "%1 not reached (%2), retrying in %3 s")                                     \
    X(mqttRefused, "%1 refused the connection (%2), retrying")                                     \
    X(settingsSetAside, "The settings could not be read; the file was kept as %1 and the "         \
                        "defaults apply.")                                                         \
    X(apiNotListening, "The local API could not listen on port %1; the program runs on "           \
                       "without it.")                                                              \
    X(firmwareVersion, "Firmware Version:")                                                        \
    X(hardwareVersion, "Hardware Version:")                                                        \
    X(hold, "Hold")                                                                                \
    X(language, "Language")                                                                        \
    X(laserPowerMeter, "KORVA Laser Power Meter")                                                  \
    X(loggingEveryReading, "Every reading")                                                        \
    X(loggingHours, "%1 h")                                                                        \
    X(loggingInterval, "Logging interval")                                                         \
    X(loggingNextRun, "From the next run on")                                                      \
    X(mark, "Mark")                                                                                \
    X(markHint, "Mark this moment on the chart and in the session log (M)")                        \
    X(markNumbered, "Mark %1")                                                                     \
    X(mqttBroker, "Broker")                                                                        \
    X(mqttDiscovery, "Home Assistant")                                                             \
    X(mqttConnectingTo, "Connecting to %1...")                                                     \
    X(mqttInterval, "Interval (s)")                                                                \
    X(mqttPasswordFile, "Password file")                                                           \
    X(mqttPrefix, "Topic prefix")                                                                  \
    X(mqttPublish, "Publish")                                                                      \
    X(mqttPublishingTo, "Publishing to %1")                                                        \
    X(mqttUser, "User")                                                                            \
    X(noReadingForReference, "No reading to take as the reference.")                               \
    X(noReference, "none")                                                                         \
    X(notConnected, "NoConn")                                                                      \
    X(openFolder, "Open")                                                                          \
    X(peak, "Peak: ")                                                                              \
    X(power, "Power")                                                                              \
    X(powerChart, "Power Curves")                                                                  \
    X(powerDigital, "Power Digital")                                                               \
    X(powerProgress, "Power Progress")                                                             \
    X(readData, "Read data")                                                                       \
    X(readout, "Readout")                                                                          \
    X(readoutReference, "Reference")                                                               \
    X(readoutUnit, "Unit")                                                                         \
    X(reconnectAutomatically, "Reconnect automatically")                                           \
    X(reconnecting, "Reconnecting to the meter (attempt %1)...")                                   \
    X(recordingFailing,                                                                            \
      "Recording is failing: readings are kept in memory and written when possible.")              \
    X(recordingRestored, "Recording works again: the kept readings have been written.")            \
    X(referenceNotPositive, "The reference must be a reading above zero.")                         \
    X(refreshH, "Fast")                                                                            \
    X(refreshL, "Slow")                                                                            \
    X(refreshM, "Medium")                                                                          \
    X(replayBadRows, "Line %1: %2. %3 bad rows were left out; the other rows are shown.")          \
    X(replayLoading, "Loading %1")                                                                 \
    X(replayMeter, "Meter %1, serial %2, run started %3")                                          \
    X(replayNotLog, "Line %1: %2. This file cannot be shown as a session log.")                    \
    X(replaySessionLogs, "Session logs (*.csv)")                                                   \
    X(replaySpan, "In view: N %1   Mean %2   Min %3   Max %4   SD %5")                             \
    X(replayTitle, "Replay: %1")                                                                   \
    X(resetPeak, "Reset peak")                                                                     \
    X(restore, "Restore Default")                                                                  \
    X(scaning, "Scaning")                                                                          \
    X(scpiHeading, "SCPI (VISA)")                                                                  \
    X(scpiOpen, "Any program on this computer may use it")                                         \
    X(scpiTokenFirst, "Clients send the token first (SYST:AUTH)")                                  \
    X(selectChartColor, "Select the color of power curves")                                        \
    X(selectDigitalColor, "Select the color of power digital")                                     \
    X(selectProgressColor, "Select the color of power progess bar")                                \
    X(serialNo, "Serial No:")                                                                      \
    X(sessionLogs, "Session logs")                                                                 \
    X(setReference, "Set reference")                                                               \
    X(setWavelength, "Wavelength: ")                                                               \
    X(settings, "Settings")                                                                        \
    X(stability, "Stability")                                                                      \
    X(stabilityCaptionUnit, "%1 (%2)")                                                             \
    X(stabilityCount, "N")                                                                         \
    X(stabilityMax, "Max")                                                                         \
    X(stabilityMean, "Mean")                                                                       \
    X(stabilityMin, "Min")                                                                         \
    X(stabilityMinutes, "%1 min")                                                                  \
    X(stabilityPeakToPeak, "P-P")                                                                  \
    X(stabilityRsd, "RSD")                                                                         \
    X(stabilityRun, "Run")                                                                         \
    X(stabilitySd, "SD")                                                                           \
    X(stabilitySeconds, "%1 s")                                                                    \
    X(stabilityTest, "Stability test")                                                             \
    X(stabilityTestWarmUp, "Warm-up")                                                              \
    X(stabilityTestDuration, "Duration")                                                           \
    X(stabilityTestInterval, "Interval")                                                           \
    X(stabilityTestEveryReading, "Every reading")                                                  \
    X(stabilityTestStart, "Start")                                                                 \
    X(stabilityTestStop, "Stop")                                                                   \
    X(stabilityTestOpenDialog, "Run a test")                                                       \
    X(stabilityTestOpenReport, "Open report")                                                      \
    X(stabilityTestReady, "Set the times and press Start.")                                        \
    X(stabilityTestWarmingUp, "Warming up: readings are not counted yet")                          \
    X(stabilityTestMeasuring, "Measuring: %1 readings so far")                                     \
    X(stabilityTestTimeLeft, "Time left: %1")                                                      \
    X(stabilityTestNoLink, "Connect the meter to start a stability test.")                         \
    X(stabilityTestReportSaved, "Report saved: %1")                                                \
    X(stabilityTestReportFailed, "The stability report could not be saved: %1")                    \
    X(stabilityTestNoSessionLog, "no session log holds the readings")                              \
    X(stabilityTestReportTitle, "Stability test report")                                           \
    X(stabilityTestOutcome, "Outcome")                                                             \
    X(stabilityTestCompleted, "Completed")                                                         \
    X(stabilityTestStopped, "Stopped early by the user")                                           \
    X(stabilityTestLinkLost, "Stopped early: the link to the meter was lost")                      \
    X(stabilityTestRunEnded, "Stopped early: a new run began")                                     \
    X(stabilityTestMeter, "Meter")                                                                 \
    X(stabilityTestModel, "Model")                                                                 \
    X(stabilityTestSerial, "Serial number")                                                        \
    X(stabilityTestFirmware, "Firmware")                                                           \
    X(stabilityTestWavelength, "Wavelength")                                                       \
    X(stabilityTestRange, "Range")                                                                 \
    X(stabilityTestTimes, "Times")                                                                 \
    X(stabilityTestStarted, "Started")                                                             \
    X(stabilityTestMeasuredFrom, "Measured from")                                                  \
    X(stabilityTestEnded, "Ended")                                                                 \
    X(stabilityTestSessionLog, "Session log")                                                      \
    X(stabilityTestRows, "Rows with elapsed_s from %1 to %2 s (the warm-up left out)")             \
    X(stabilityTestProgram, "Program")                                                             \
    X(stabilityTestFactorChanged, "Stopped early: the correction factor changed")                  \
    X(stabilityTestFigures, "Figures")                                                             \
    X(stabilityTestSd, "Standard deviation (sample)")                                              \
    X(stabilityTestRms, "RMS stability (σ / mean)")                                                \
    X(stabilityTestPeakToPeak, "Peak-to-peak stability ((max − min) / mean)")                      \
    X(stabilityTestDrift, "Drift (least-squares slope)")                                           \
    X(stabilityTestDriftChange, "Drift over the measurement")                                      \
    X(stabilityTestPerHour, "%1 per hour")                                                         \
    X(stabilityTestNoFigure, "—")                                                                  \
    X(stabilityTestCurve, "Power over the measurement")                                            \
    X(stabilityTestHistogram, "Histogram of the readings")                                         \
    X(stabilityTestHistogramPower, "Power/ %1")                                                    \
    X(stabilityTestHistogramCount, "Count")                                                        \
    X(stabilityWindow, "Last %1")                                                                  \
    X(stabilityWindowFilling, "Still filling: %1 s of %2 so far")                                  \
    X(temperature, "Temperature:")                                                                 \
    X(time, "Time")                                                                                \
    X(triggerArmed, "Trigger armed: > %1")                                                         \
    X(triggerChangesArmed, "Changes only: > %1 %")                                                 \
    X(triggerChangesOnly, "Changes only")                                                          \
    X(triggerHeading, "Triggered logging")                                                         \
    X(triggerHold, "Hold time")                                                                    \
    X(triggerHysteresis, "Hysteresis")                                                             \
    X(triggerLimits, "Not applied: threshold up to 100000 mW, hysteresis 0 to 90 %, hold 0 to "    \
                     "3600 s, changes up to 1000 %")                                               \
    X(triggerRecording, "Recording (triggered)")                                                   \
    X(triggerThreshold, "Start above")                                                             \
    X(tuning, "Tuning")                                                                            \
    X(wavelengthOutOfRange, "%1 nm is outside %2 to %3 nm")                                        \
    X(writeData, "Write data")                                                                     \
    X(wrongPassword, "The device calibration password is wrong!")                                  \
    X(zero, "Zero")

// The texts of the current language. Every instance gives the same texts: they depend only on
// the language loaded last. `auto` is a C++ keyword, so its accessor is auto_().
class S {
public:
// Uses the key as a member name and drops the English text, so rewording a message leaves the
// declarations as they are, while renaming a key breaks each caller at compile time. The entry for
// zero becomes a const member zero() that returns a QString. A key must therefore be a valid
// identifier, appear once in the list, and not be called current, since a static member with that
// name and no parameters already exists.
#define KORVA_DECLARE_MESSAGE(name, english) [[nodiscard]] QString name() const;
    // No semicolon follows, because each expansion brings its own. The accessors take no
    // arguments, so the caller fills in the markers: metersCount, in English "%1 of %2", becomes
    // "2 of 8" with arg(2).arg(8). QString::arg replaces the lowest marker left in the text, so
    // values go in by marker number, and a translation may place the markers in another order.
    // Where a value is free text, such as a name or an error message, passing all the strings in
    // one arg call keeps a "%2" inside that value from being taken for the next marker.
    KORVA_MESSAGES(KORVA_DECLARE_MESSAGE)
#undef KORVA_DECLARE_MESSAGE

    // Loads the catalogue for a locale (language code and country code, the latter possibly
    // empty). Complete when it returns: S::current() then gives the new language's texts. A
    // locale without a catalogue still becomes current; every text then falls back to English.
    static const S& load(const QString& languageCode, const QString& countryCode = {});
    // The S of the most recent load. Before any load, texts are the English defaults.
    [[nodiscard]] static const S& current();
    // The current locale name ("en_US" when read before any load).
    [[nodiscard]] static QString currentLocaleName();
    // The text of any catalogue key in the current language, or `englishDefault`.
    [[nodiscard]] static QString catalogueText(const char* key, const char* englishDefault);

    // Locale-name rules of the message lookup.
    [[nodiscard]] static QString canonicalizedLocale(const QString& name);
    [[nodiscard]] static QString languagePart(const QString& name);
    // Registers the catalogue for a locale name; false when no catalogue resolves.
    static bool initializeMessages(const QString& localeName);
    // How many distinct catalogues have been loaded (tests: a language loaded twice counts once).
    [[nodiscard]] static int loadedCatalogueCount();
    // Forgets every registration and the current language (tests).
    static void resetForTests();
};

// The toolkit-facing loader of S: English and Chinese, by language code only.
class AppLocalizationDelegate {
public:
    // Takes the language code without a country. It is a question for the caller to ask: load()
    // below does not consult it and refuses nothing.
    [[nodiscard]] static bool isSupported(const QString& languageCode);
    // Hands both codes on unchanged and keeps nothing itself, so loading through the delegate and
    // calling S::load directly have the same effect, including the change of the current language
    // for every user of S. The country may be left out, and S::load then receives an empty one. A
    // code that isSupported() turns down is still passed on and follows the rule of S::load for
    // locales without a catalogue.
    static const S& load(const QString& languageCode, const QString& countryCode = {}) {
        return S::load(languageCode, countryCode);
    }
    // The answer is constant because the delegate has no data that could differ between two
    // instances, so replacing one by another is no reason to load again. A change of language
    // needs a call of load() with the new code.
    [[nodiscard]] static bool shouldReload() { return false; }
};
