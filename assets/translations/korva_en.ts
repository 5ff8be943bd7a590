<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>S</name>
    <message>
        <source>Accmulate</source>
        <comment>accmulate</comment>
        <translation>Accmulate</translation>
    </message>
    <message>
        <source>KORVA Laser Power Meter</source>
        <comment>appTitle</comment>
        <translation>KORVA Laser Power Meter</translation>
    </message>
    <message>
        <source>App Version:</source>
        <comment>appVersion</comment>
        <translation>App Version:</translation>
    </message>
    <message>
        <source>Auto</source>
        <comment>auto</comment>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Averaging</source>
        <comment>averaging</comment>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>avg %1</source>
        <comment>averagingCount</comment>
        <translation>avg %1</translation>
    </message>
    <message>
        <source>avg %1 s</source>
        <comment>averagingSeconds</comment>
        <translation>avg %1 s</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>averagingOff</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>Readings</source>
        <comment>averagingReadings</comment>
        <translation>Readings</translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>averagingTime</comment>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>The number of readings must be a whole number from 1 to 1000.</source>
        <comment>averagingCountInvalid</comment>
        <translation>The number of readings must be a whole number from 1 to 1000.</translation>
    </message>
    <message>
        <source>The time must be from 0.1 to 3600 seconds.</source>
        <comment>averagingSecondsInvalid</comment>
        <translation>The time must be from 0.1 to 3600 seconds.</translation>
    </message>
    <message>
        <source>Bluetooth connected!</source>
        <comment>bluetoothConnected</comment>
        <translation>Bluetooth connected!</translation>
    </message>
    <message>
        <source>Bluetooth disconnected!</source>
        <comment>bluetoothDisconnected</comment>
        <translation>Bluetooth disconnected!</translation>
    </message>
    <message>
        <source>Blutooth closed, Please open the bluetooth!</source>
        <comment>btNotOpen</comment>
        <translation>Blutooth closed, Please open the bluetooth!</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <comment>calibrate</comment>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>Calibrate Device</source>
        <comment>calibrateDevice</comment>
        <translation>Calibrate Device</translation>
    </message>
    <message>
        <source>Calibration Password</source>
        <comment>calibratePassword</comment>
        <translation>Calibration Password</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>cancel</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Change</source>
        <comment>change</comment>
        <translation>Change</translation>
    </message>
    <message>
        <source>Chart</source>
        <comment>chart</comment>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>clear</comment>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>confirm</comment>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>confirmChange</comment>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Conned</source>
        <comment>connected</comment>
        <translation>Conned</translation>
    </message>
    <message>
        <source>Conning</source>
        <comment>connecting</comment>
        <translation>Conning</translation>
    </message>
    <message>
        <source>Current</source>
        <comment>currentColor</comment>
        <translation>Current</translation>
    </message>
    <message>
        <source>Current: </source>
        <comment>currentPower</comment>
        <translation>Current: </translation>
    </message>
    <message>
        <source>Data</source>
        <comment>dataContent</comment>
        <translation>Data</translation>
    </message>
    <message>
        <source>Calibration Data sent successfully!</source>
        <comment>dataSent</comment>
        <translation>Calibration Data sent successfully!</translation>
    </message>
    <message>
        <source>Device</source>
        <comment>device</comment>
        <translation>Device</translation>
    </message>
    <message>
        <source>Device Information</source>
        <comment>deviceInfo</comment>
        <translation>Device Information</translation>
    </message>
    <message>
        <source>Device Model:</source>
        <comment>deviceModel</comment>
        <translation>Device Model:</translation>
    </message>
    <message>
        <source>Device Name: </source>
        <comment>deviceName</comment>
        <translation>Device Name: </translation>
    </message>
    <message>
        <source>Device not found!</source>
        <comment>deviceNotFound</comment>
        <translation>Device not found!</translation>
    </message>
    <message>
        <source>Digital</source>
        <comment>digital</comment>
        <translation>Digital</translation>
    </message>
    <message>
        <source>NoConn</source>
        <comment>disConnected</comment>
        <translation>NoConn</translation>
    </message>
    <message>
        <source>DisConnIng</source>
        <comment>disConnecting</comment>
        <translation>DisConnIng</translation>
    </message>
    <message>
        <source>Failed to connect the power meter, please reconnect!</source>
        <comment>faildConnect</comment>
        <translation>Failed to connect the power meter, please reconnect!</translation>
    </message>
    <message>
        <source>The device is not connected and cannot send data!</source>
        <comment>faildSendData</comment>
        <translation>The device is not connected and cannot send data!</translation>
    </message>
    <message>
        <source>Firmware Version:</source>
        <comment>firmwareVersion</comment>
        <translation>Firmware Version:</translation>
    </message>
    <message>
        <source>Hardware Version:</source>
        <comment>hardwareVersion</comment>
        <translation>Hardware Version:</translation>
    </message>
    <message>
        <source>Hold</source>
        <comment>hold</comment>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>language</comment>
        <translation>Language</translation>
    </message>
    <message>
        <source>KORVA Laser Power Meter</source>
        <comment>laserPowerMeter</comment>
        <translation>KORVA Laser Power Meter</translation>
    </message>
    <message>
        <source>NoConn</source>
        <comment>notConnected</comment>
        <translation>NoConn</translation>
    </message>
    <message>
        <source>Power</source>
        <comment>power</comment>
        <translation>Power</translation>
    </message>
    <message>
        <source>Power Curves</source>
        <comment>powerChart</comment>
        <translation>Power Curves</translation>
    </message>
    <message>
        <source>Power Digital</source>
        <comment>powerDigital</comment>
        <translation>Power Digital</translation>
    </message>
    <message>
        <source>Power Progress</source>
        <comment>powerProgress</comment>
        <translation>Power Progress</translation>
    </message>
    <message>
        <source>Read data</source>
        <comment>readData</comment>
        <translation>Read data</translation>
    </message>
    <message>
        <source>Fast</source>
        <comment>refreshH</comment>
        <translation>Fast</translation>
    </message>
    <message>
        <source>Slow</source>
        <comment>refreshL</comment>
        <translation>Slow</translation>
    </message>
    <message>
        <source>Medium</source>
        <comment>refreshM</comment>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <comment>restore</comment>
        <translation>Restore Default</translation>
    </message>
    <message>
        <source>Scaning</source>
        <comment>scaning</comment>
        <translation>Scaning</translation>
    </message>
    <message>
        <source>SCPI (VISA)</source>
        <comment>scpiHeading</comment>
        <translation>SCPI (VISA)</translation>
    </message>
    <message>
        <source>Any program on this computer may use it</source>
        <comment>scpiOpen</comment>
        <translation>Any program on this computer may use it</translation>
    </message>
    <message>
        <source>Clients send the token first (SYST:AUTH)</source>
        <comment>scpiTokenFirst</comment>
        <translation>Clients send the token first (SYST:AUTH)</translation>
    </message>
    <message>
        <source>Select the color of power curves</source>
        <comment>selectChartColor</comment>
        <translation>Select the color of power curves</translation>
    </message>
    <message>
        <source>Select the color of power digital</source>
        <comment>selectDigitalColor</comment>
        <translation>Select the color of power digital</translation>
    </message>
    <message>
        <source>Select the color of power progess bar</source>
        <comment>selectProgressColor</comment>
        <translation>Select the color of power progess bar</translation>
    </message>
    <message>
        <source>Serial No:</source>
        <comment>serialNo</comment>
        <translation>Serial No:</translation>
    </message>
    <message>
        <source>Wavelength: </source>
        <comment>setWavelength</comment>
        <translation>Wavelength: </translation>
    </message>
    <message>
        <source>%1 nm is outside %2 to %3 nm</source>
        <comment>wavelengthOutOfRange</comment>
        <translation>%1 nm is outside %2 to %3 nm</translation>
    </message>
    <message>
        <source>Settings</source>
        <comment>settings</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <comment>softwareVersion</comment>
        <translation>Software Version:</translation>
    </message>
    <message>
        <source>Temperature:</source>
        <comment>temperature</comment>
        <translation>Temperature:</translation>
    </message>
    <message>
        <source>Time</source>
        <comment>time</comment>
        <translation>Time</translation>
    </message>
    <message>
        <source>Write data</source>
        <comment>writeData</comment>
        <translation>Write data</translation>
    </message>
    <message>
        <source>The device calibration password is wrong!</source>
        <comment>wrongPassword</comment>
        <translation>The device calibration password is wrong!</translation>
    </message>
    <message>
        <source>Zero</source>
        <comment>zero</comment>
        <translation>Zero</translation>
    </message>
    <message>
        <source>Recording is failing: readings are kept in memory and written when possible.</source>
        <comment>recordingFailing</comment>
        <translation>Recording is failing: readings are kept in memory and written when possible.</translation>
    </message>
    <message>
        <source>Recording works again: the kept readings have been written.</source>
        <comment>recordingRestored</comment>
        <translation>Recording works again: the kept readings have been written.</translation>
    </message>
    <message>
        <source>Not a regular file, left untouched: %1</source>
        <comment>fileNotRegular</comment>
        <translation>Not a regular file, left untouched: %1</translation>
    </message>
    <message>
        <source>The settings could not be read; the file was kept as %1 and the defaults apply.</source>
        <comment>settingsSetAside</comment>
        <translation>The settings could not be read; the file was kept as %1 and the defaults apply.</translation>
    </message>
    <message>
        <source>The local API could not listen on port %1; the program runs on without it.</source>
        <comment>apiNotListening</comment>
        <translation>The local API could not listen on port %1; the program runs on without it.</translation>
    </message>
    <message>
        <source>Session logs</source>
        <comment>sessionLogs</comment>
        <translation>Session logs</translation>
    </message>
    <message>
        <source>Choose</source>
        <comment>chooseFolder</comment>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>openFolder</comment>
        <translation>Open</translation>
    </message>
    <message>
        <source>Stability</source>
        <comment>stability</comment>
        <translation>Stability</translation>
    </message>
    <message>
        <source>N</source>
        <comment>stabilityCount</comment>
        <translation>N</translation>
    </message>
    <message>
        <source>Max</source>
        <comment>stabilityMax</comment>
        <translation>Max</translation>
    </message>
    <message>
        <source>Mean</source>
        <comment>stabilityMean</comment>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Min</source>
        <comment>stabilityMin</comment>
        <translation>Min</translation>
    </message>
    <message>
        <source>%1 min</source>
        <comment>stabilityMinutes</comment>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>P-P</source>
        <comment>stabilityPeakToPeak</comment>
        <translation>P-P</translation>
    </message>
    <message>
        <source>RSD</source>
        <comment>stabilityRsd</comment>
        <translation>RSD</translation>
    </message>
    <message>
        <source>Run</source>
        <comment>stabilityRun</comment>
        <translation>Run</translation>
    </message>
    <message>
        <source>SD</source>
        <comment>stabilitySd</comment>
        <translation>SD</translation>
    </message>
    <message>
        <source>%1 s</source>
        <comment>stabilitySeconds</comment>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Last %1</source>
        <comment>stabilityWindow</comment>
        <translation>Last %1</translation>
    </message>
    <message>
        <source>HIGH</source>
        <comment>alarmBadgeHigh</comment>
        <translation>HIGH</translation>
    </message>
    <message>
        <source>LOW</source>
        <comment>alarmBadgeLow</comment>
        <translation>LOW</translation>
    </message>
    <message>
        <source>NEAR FULL SCALE</source>
        <comment>alarmBadgeNearFull</comment>
        <translation>NEAR FULL SCALE</translation>
    </message>
    <message>
        <source>OVERFLOW</source>
        <comment>alarmBadgeOverflow</comment>
        <translation>OVERFLOW</translation>
    </message>
    <message>
        <source>High alarm</source>
        <comment>alarmHigh</comment>
        <translation>High alarm</translation>
    </message>
    <message>
        <source>Power above the high alarm: %1</source>
        <comment>alarmHighNotice</comment>
        <translation>Power above the high alarm: %1</translation>
    </message>
    <message>
        <source>Low alarm</source>
        <comment>alarmLow</comment>
        <translation>Low alarm</translation>
    </message>
    <message>
        <source>Power below the low alarm: %1</source>
        <comment>alarmLowNotice</comment>
        <translation>Power below the low alarm: %1</translation>
    </message>
    <message>
        <source>Near full scale</source>
        <comment>alarmNearFull</comment>
        <translation>Near full scale</translation>
    </message>
    <message>
        <source>Power near the full scale of the range: %1</source>
        <comment>alarmNearFullNotice</comment>
        <translation>Power near the full scale of the range: %1</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>alarmOff</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>On</source>
        <comment>alarmOn</comment>
        <translation>On</translation>
    </message>
    <message>
        <source>Power over the range (OverFlow): %1</source>
        <comment>alarmOverflowNotice</comment>
        <translation>Power over the range (OverFlow): %1</translation>
    </message>
    <message>
        <source>Alarms</source>
        <comment>alarms</comment>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>Correction factor</source>
        <comment>correctionFactor</comment>
        <translation>Correction factor</translation>
    </message>
    <message>
        <source>The factor must be a number from 0.000001 to 1000000.</source>
        <comment>factorInvalid</comment>
        <translation>The factor must be a number from 0.000001 to 1000000.</translation>
    </message>
    <message>
        <source>No reading to take as the reference.</source>
        <comment>noReadingForReference</comment>
        <translation>No reading to take as the reference.</translation>
    </message>
    <message>
        <source>none</source>
        <comment>noReference</comment>
        <translation>none</translation>
    </message>
    <message>
        <source>Readout</source>
        <comment>readout</comment>
        <translation>Readout</translation>
    </message>
    <message>
        <source>Reference</source>
        <comment>readoutReference</comment>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Unit</source>
        <comment>readoutUnit</comment>
        <translation>Unit</translation>
    </message>
    <message>
        <source>The reference must be a reading above zero.</source>
        <comment>referenceNotPositive</comment>
        <translation>The reference must be a reading above zero.</translation>
    </message>
    <message>
        <source>Set reference</source>
        <comment>setReference</comment>
        <translation>Set reference</translation>
    </message>
    <message>
        <source>Peak: </source>
        <comment>peak</comment>
        <translation>Peak: </translation>
    </message>
    <message>
        <source>Reset peak</source>
        <comment>resetPeak</comment>
        <translation>Reset peak</translation>
    </message>
    <message>
        <source>Energy: </source>
        <comment>energy</comment>
        <translation>Energy: </translation>
    </message>
    <message>
        <source>Since reset: </source>
        <comment>energySinceReset</comment>
        <translation>Since reset: </translation>
    </message>
    <message>
        <source>Reset energy</source>
        <comment>energyReset</comment>
        <translation>Reset energy</translation>
    </message>
    <message>
        <source>Show energy</source>
        <comment>energyShow</comment>
        <translation>Show energy</translation>
    </message>
    <message>
        <source>Tuning</source>
        <comment>tuning</comment>
        <translation>Tuning</translation>
    </message>
    <message>
        <source>All meters: every meter's curve on one axis</source>
        <comment>chartAllMeters</comment>
        <translation>All meters: every meter's curve on one axis</translation>
    </message>
    <message>
        <source>Copy the chart image</source>
        <comment>chartCopyImage</comment>
        <translation>Copy the chart image</translation>
    </message>
    <message>
        <source>Wheel zoom, drag pan, Shift+drag box zoom, double-click back; + − ← → Home; H histogram</source>
        <comment>chartExplorerHint</comment>
        <translation>Wheel zoom, drag pan, Shift+drag box zoom, double-click back; + − ← → Home; H histogram</translation>
    </message>
    <message>
        <source>Save the visible points as CSV</source>
        <comment>chartExportCsv</comment>
        <translation>Save the visible points as CSV</translation>
    </message>
    <message>
        <source>Save the chart as PNG</source>
        <comment>chartExportPng</comment>
        <translation>Save the chart as PNG</translation>
    </message>
    <message>
        <source>Save the chart as PNG at double size</source>
        <comment>chartExportPng2x</comment>
        <translation>Save the chart as PNG at double size</translation>
    </message>
    <message>
        <source>Freeze the chart to zoom and export (Space); readings go on</source>
        <comment>chartFreeze</comment>
        <translation>Freeze the chart to zoom and export (Space); readings go on</translation>
    </message>
    <message>
        <source>Histogram</source>
        <comment>chartHistogram</comment>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>mean</source>
        <comment>chartHistogramMean</comment>
        <translation>mean</translation>
    </message>
    <message>
        <source>−σ</source>
        <comment>chartHistogramMinusSd</comment>
        <translation>−σ</translation>
    </message>
    <message>
        <source>+σ</source>
        <comment>chartHistogramPlusSd</comment>
        <translation>+σ</translation>
    </message>
    <message>
        <source>Back to the live chart (Space or double-click)</source>
        <comment>chartLive</comment>
        <translation>Back to the live chart (Space or double-click)</translation>
    </message>
    <message>
        <source>Open a session log in a replay window</source>
        <comment>chartOpenLog</comment>
        <translation>Open a session log in a replay window</translation>
    </message>
    <message>
        <source>Paused %1</source>
        <comment>chartPaused</comment>
        <translation>Paused %1</translation>
    </message>
    <message>
        <source>Shown meter: this meter's curve alone</source>
        <comment>chartShownMeter</comment>
        <translation>Shown meter: this meter's curve alone</translation>
    </message>
    <message>
        <source>Mark</source>
        <comment>mark</comment>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Mark this moment on the chart and in the session log (M)</source>
        <comment>markHint</comment>
        <translation>Mark this moment on the chart and in the session log (M)</translation>
    </message>
    <message>
        <source>Mark %1</source>
        <comment>markNumbered</comment>
        <translation>Mark %1</translation>
    </message>
    <message>
        <source>Could not save the file: %1</source>
        <comment>exportFailed</comment>
        <translation>Could not save the file: %1</translation>
    </message>
    <message>
        <source>Line %1: %2. %3 bad rows were left out; the other rows are shown.</source>
        <comment>replayBadRows</comment>
        <translation>Line %1: %2. %3 bad rows were left out; the other rows are shown.</translation>
    </message>
    <message>
        <source>Loading %1</source>
        <comment>replayLoading</comment>
        <translation>Loading %1</translation>
    </message>
    <message>
        <source>Meter %1, serial %2, run started %3</source>
        <comment>replayMeter</comment>
        <translation>Meter %1, serial %2, run started %3</translation>
    </message>
    <message>
        <source>Line %1: %2. This file cannot be shown as a session log.</source>
        <comment>replayNotLog</comment>
        <translation>Line %1: %2. This file cannot be shown as a session log.</translation>
    </message>
    <message>
        <source>Session logs (*.csv)</source>
        <comment>replaySessionLogs</comment>
        <translation>Session logs (*.csv)</translation>
    </message>
    <message>
        <source>In view: N %1   Mean %2   Min %3   Max %4   SD %5</source>
        <comment>replaySpan</comment>
        <translation>In view: N %1   Mean %2   Min %3   Max %4   SD %5</translation>
    </message>
    <message>
        <source>Replay: %1</source>
        <comment>replayTitle</comment>
        <translation>Replay: %1</translation>
    </message>
    <message>
        <source>Line %1: %2. %3 rows skipped: %4; the other rows are shown.</source>
        <comment>replaySkippedRows</comment>
        <translation>Line %1: %2. %3 rows skipped: %4; the other rows are shown.</translation>
    </message>
    <message>
        <source>unreadable (%1)</source>
        <comment>replaySkipUnreadable</comment>
        <translation>unreadable (%1)</translation>
    </message>
    <message>
        <source>power out of range (%1)</source>
        <comment>replaySkipPower</comment>
        <translation>power out of range (%1)</translation>
    </message>
    <message>
        <source>time out of range (%1)</source>
        <comment>replaySkipTime</comment>
        <translation>time out of range (%1)</translation>
    </message>
    <message>
        <source>time going backwards (%1)</source>
        <comment>replaySkipBackwards</comment>
        <translation>time going backwards (%1)</translation>
    </message>
    <message>
        <source>time jumping ahead (%1)</source>
        <comment>replaySkipAhead</comment>
        <translation>time jumping ahead (%1)</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>replaySkipList</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <comment>reconnectAutomatically</comment>
        <translation>Reconnect automatically</translation>
    </message>
    <message>
        <source>Reconnecting to the meter (attempt %1)...</source>
        <comment>reconnecting</comment>
        <translation>Reconnecting to the meter (attempt %1)...</translation>
    </message>
    <message>
        <source>Broker</source>
        <comment>mqttBroker</comment>
        <translation>Broker</translation>
    </message>
    <message>
        <source>Password file</source>
        <comment>mqttPasswordFile</comment>
        <translation>Password file</translation>
    </message>
    <message>
        <source>Publish</source>
        <comment>mqttPublish</comment>
        <translation>Publish</translation>
    </message>
    <message>
        <source>User</source>
        <comment>mqttUser</comment>
        <translation>User</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>apiClearToken</comment>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Commands refused: no token</source>
        <comment>apiCommandsRefused</comment>
        <translation>Commands refused: no token</translation>
    </message>
    <message>
        <source>Commands need the token</source>
        <comment>apiCommandsWithToken</comment>
        <translation>Commands need the token</translation>
    </message>
    <message>
        <source>Port %1 cannot be used</source>
        <comment>apiFailed</comment>
        <translation>Port %1 cannot be used</translation>
    </message>
    <message>
        <source>Local API</source>
        <comment>apiHeading</comment>
        <translation>Local API</translation>
    </message>
    <message>
        <source>Listen</source>
        <comment>apiListen</comment>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Listening on %1</source>
        <comment>apiListening</comment>
        <translation>Listening on %1</translation>
    </message>
    <message>
        <source>Port</source>
        <comment>apiPort</comment>
        <translation>Port</translation>
    </message>
    <message>
        <source>Token</source>
        <comment>apiToken</comment>
        <translation>Token</translation>
    </message>
    <message>
        <source>None</source>
        <comment>apiTokenNone</comment>
        <translation>None</translation>
    </message>
    <message>
        <source>Saved</source>
        <comment>apiTokenSaved</comment>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <comment>mqttConnectingTo</comment>
        <translation>Connecting to %1...</translation>
    </message>
    <message>
        <source>Publishing to %1</source>
        <comment>mqttPublishingTo</comment>
        <translation>Publishing to %1</translation>
    </message>
    <message>
        <source>%1 ×%2 · %3 at %4</source>
        <comment>alarmBadgeLatched</comment>
        <translation>%1 ×%2 · %3 at %4</translation>
    </message>
    <message>
        <source>Alarms that crossed their lines. Click to acknowledge.</source>
        <comment>alarmAcknowledgeHint</comment>
        <translation>Alarms that crossed their lines. Click to acknowledge.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>stabilityCaptionUnit</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Still filling: %1 s of %2 so far</source>
        <comment>stabilityWindowFilling</comment>
        <translation>Still filling: %1 s of %2 so far</translation>
    </message>
    <message>
        <source>Stability test</source>
        <comment>stabilityTest</comment>
        <translation>Stability test</translation>
    </message>
    <message>
        <source>Warm-up</source>
        <comment>stabilityTestWarmUp</comment>
        <translation>Warm-up</translation>
    </message>
    <message>
        <source>Duration</source>
        <comment>stabilityTestDuration</comment>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Interval</source>
        <comment>stabilityTestInterval</comment>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Every reading</source>
        <comment>stabilityTestEveryReading</comment>
        <translation>Every reading</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>stabilityTestStart</comment>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>stabilityTestStop</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Run a test</source>
        <comment>stabilityTestOpenDialog</comment>
        <translation>Run a test</translation>
    </message>
    <message>
        <source>Open report</source>
        <comment>stabilityTestOpenReport</comment>
        <translation>Open report</translation>
    </message>
    <message>
        <source>Set the times and press Start.</source>
        <comment>stabilityTestReady</comment>
        <translation>Set the times and press Start.</translation>
    </message>
    <message>
        <source>Warming up: readings are not counted yet</source>
        <comment>stabilityTestWarmingUp</comment>
        <translation>Warming up: readings are not counted yet</translation>
    </message>
    <message>
        <source>Measuring: %1 readings so far</source>
        <comment>stabilityTestMeasuring</comment>
        <translation>Measuring: %1 readings so far</translation>
    </message>
    <message>
        <source>Time left: %1</source>
        <comment>stabilityTestTimeLeft</comment>
        <translation>Time left: %1</translation>
    </message>
    <message>
        <source>Connect the meter to start a stability test.</source>
        <comment>stabilityTestNoLink</comment>
        <translation>Connect the meter to start a stability test.</translation>
    </message>
    <message>
        <source>Report saved: %1</source>
        <comment>stabilityTestReportSaved</comment>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>The stability report could not be saved: %1</source>
        <comment>stabilityTestReportFailed</comment>
        <translation>The stability report could not be saved: %1</translation>
    </message>
    <message>
        <source>no session log holds the readings</source>
        <comment>stabilityTestNoSessionLog</comment>
        <translation>no session log holds the readings</translation>
    </message>
    <message>
        <source>Stability test report</source>
        <comment>stabilityTestReportTitle</comment>
        <translation>Stability test report</translation>
    </message>
    <message>
        <source>Outcome</source>
        <comment>stabilityTestOutcome</comment>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Completed</source>
        <comment>stabilityTestCompleted</comment>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Stopped early by the user</source>
        <comment>stabilityTestStopped</comment>
        <translation>Stopped early by the user</translation>
    </message>
    <message>
        <source>Stopped early: the link to the meter was lost</source>
        <comment>stabilityTestLinkLost</comment>
        <translation>Stopped early: the link to the meter was lost</translation>
    </message>
    <message>
        <source>Stopped early: the correction factor changed</source>
        <comment>stabilityTestFactorChanged</comment>
        <translation>Stopped early: the correction factor changed</translation>
    </message>
    <message>
        <source>Stopped early: a new run began</source>
        <comment>stabilityTestRunEnded</comment>
        <translation>Stopped early: a new run began</translation>
    </message>
    <message>
        <source>Meter</source>
        <comment>stabilityTestMeter</comment>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Model</source>
        <comment>stabilityTestModel</comment>
        <translation>Model</translation>
    </message>
    <message>
        <source>Serial number</source>
        <comment>stabilityTestSerial</comment>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Firmware</source>
        <comment>stabilityTestFirmware</comment>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <comment>stabilityTestWavelength</comment>
        <translation>Wavelength</translation>
    </message>
    <message>
        <source>Range</source>
        <comment>stabilityTestRange</comment>
        <translation>Range</translation>
    </message>
    <message>
        <source>Times</source>
        <comment>stabilityTestTimes</comment>
        <translation>Times</translation>
    </message>
    <message>
        <source>Started</source>
        <comment>stabilityTestStarted</comment>
        <translation>Started</translation>
    </message>
    <message>
        <source>Measured from</source>
        <comment>stabilityTestMeasuredFrom</comment>
        <translation>Measured from</translation>
    </message>
    <message>
        <source>Ended</source>
        <comment>stabilityTestEnded</comment>
        <translation>Ended</translation>
    </message>
    <message>
        <source>Session log</source>
        <comment>stabilityTestSessionLog</comment>
        <translation>Session log</translation>
    </message>
    <message>
        <source>Rows with elapsed_s from %1 to %2 s (the warm-up left out)</source>
        <comment>stabilityTestRows</comment>
        <translation>Rows with elapsed_s from %1 to %2 s (the warm-up left out)</translation>
    </message>
    <message>
        <source>Program</source>
        <comment>stabilityTestProgram</comment>
        <translation>Program</translation>
    </message>
    <message>
        <source>Figures</source>
        <comment>stabilityTestFigures</comment>
        <translation>Figures</translation>
    </message>
    <message>
        <source>Standard deviation (sample)</source>
        <comment>stabilityTestSd</comment>
        <translation>Standard deviation (sample)</translation>
    </message>
    <message>
        <source>RMS stability (σ / mean)</source>
        <comment>stabilityTestRms</comment>
        <translation>RMS stability (σ / mean)</translation>
    </message>
    <message>
        <source>Peak-to-peak stability ((max − min) / mean)</source>
        <comment>stabilityTestPeakToPeak</comment>
        <translation>Peak-to-peak stability ((max − min) / mean)</translation>
    </message>
    <message>
        <source>Drift (least-squares slope)</source>
        <comment>stabilityTestDrift</comment>
        <translation>Drift (least-squares slope)</translation>
    </message>
    <message>
        <source>Drift over the measurement</source>
        <comment>stabilityTestDriftChange</comment>
        <translation>Drift over the measurement</translation>
    </message>
    <message>
        <source>%1 per hour</source>
        <comment>stabilityTestPerHour</comment>
        <translation>%1 per hour</translation>
    </message>
    <message>
        <source>—</source>
        <comment>stabilityTestNoFigure</comment>
        <translation>—</translation>
    </message>
    <message>
        <source>Power over the measurement</source>
        <comment>stabilityTestCurve</comment>
        <translation>Power over the measurement</translation>
    </message>
    <message>
        <source>Histogram of the readings</source>
        <comment>stabilityTestHistogram</comment>
        <translation>Histogram of the readings</translation>
    </message>
    <message>
        <source>Power/ %1</source>
        <comment>stabilityTestHistogramPower</comment>
        <translation>Power/ %1</translation>
    </message>
    <message>
        <source>Count</source>
        <comment>stabilityTestHistogramCount</comment>
        <translation>Count</translation>
    </message>
    <message>
        <source>On, but no broker is set: enter the broker's host</source>
        <comment>mqttNoBroker</comment>
        <translation>On, but no broker is set: enter the broker's host</translation>
    </message>
    <message>
        <source>%1 not reached (%2), retrying in %3 s</source>
        <comment>mqttNotReached</comment>
        <translation>%1 not reached (%2), retrying in %3 s</translation>
    </message>
    <message>
        <source>%1 refused the connection (%2), retrying</source>
        <comment>mqttRefused</comment>
        <translation>%1 refused the connection (%2), retrying</translation>
    </message>
    <message>
        <source>Connection to %1 lost, retrying</source>
        <comment>mqttLost</comment>
        <translation>Connection to %1 lost, retrying</translation>
    </message>
    <message>
        <source>The broker's host %1 was not found, retrying</source>
        <comment>mqttHostNotFound</comment>
        <translation>The broker's host %1 was not found, retrying</translation>
    </message>
    <message>
        <source>%1 accepted the connection but did not answer MQTT, retrying</source>
        <comment>mqttNoAnswer</comment>
        <translation>%1 accepted the connection but did not answer MQTT, retrying</translation>
    </message>
    <message>
        <source>%1 broke off TLS: is it a plain MQTT port? Retrying</source>
        <comment>mqttTlsFailed</comment>
        <translation>%1 broke off TLS: is it a plain MQTT port? Retrying</translation>
    </message>
    <message>
        <source>%1 closed without answering MQTT: does it want TLS? Retrying</source>
        <comment>mqttClosedEarly</comment>
        <translation>%1 closed without answering MQTT: does it want TLS? Retrying</translation>
    </message>
    <message>
        <source>Home Assistant</source>
        <comment>mqttDiscovery</comment>
        <translation>Home Assistant</translation>
    </message>
    <message>
        <source>Interval (s)</source>
        <comment>mqttInterval</comment>
        <translation>Interval (s)</translation>
    </message>
    <message>
        <source>Topic prefix</source>
        <comment>mqttPrefix</comment>
        <translation>Topic prefix</translation>
    </message>
    <message>
        <source>Every reading</source>
        <comment>loggingEveryReading</comment>
        <translation>Every reading</translation>
    </message>
    <message>
        <source>%1 h</source>
        <comment>loggingHours</comment>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>Logging interval</source>
        <comment>loggingInterval</comment>
        <translation>Logging interval</translation>
    </message>
    <message>
        <source>From the next run on</source>
        <comment>loggingNextRun</comment>
        <translation>From the next run on</translation>
    </message>
    <message>
        <source>Trigger armed: &gt; %1</source>
        <comment>triggerArmed</comment>
        <translation>Trigger armed: &gt; %1</translation>
    </message>
    <message>
        <source>Changes only: &gt; %1 %</source>
        <comment>triggerChangesArmed</comment>
        <translation>Changes only: &gt; %1 %</translation>
    </message>
    <message>
        <source>Changes only</source>
        <comment>triggerChangesOnly</comment>
        <translation>Changes only</translation>
    </message>
    <message>
        <source>Triggered logging</source>
        <comment>triggerHeading</comment>
        <translation>Triggered logging</translation>
    </message>
    <message>
        <source>Hold time</source>
        <comment>triggerHold</comment>
        <translation>Hold time</translation>
    </message>
    <message>
        <source>Hysteresis</source>
        <comment>triggerHysteresis</comment>
        <translation>Hysteresis</translation>
    </message>
    <message>
        <source>Not applied: threshold up to 100000 mW, hysteresis 0 to 90 %, hold 0 to 3600 s, changes up to 1000 %</source>
        <comment>triggerLimits</comment>
        <translation>Not applied: threshold up to 100000 mW, hysteresis 0 to 90 %, hold 0 to 3600 s, changes up to 1000 %</translation>
    </message>
    <message>
        <source>Recording (triggered)</source>
        <comment>triggerRecording</comment>
        <translation>Recording (triggered)</translation>
    </message>
    <message>
        <source>Start above</source>
        <comment>triggerThreshold</comment>
        <translation>Start above</translation>
    </message>
    <message>
        <source>Add meter</source>
        <comment>addMeter</comment>
        <translation>Add meter</translation>
    </message>
    <message>
        <source>Address</source>
        <comment>addMeterAddress</comment>
        <translation>Address</translation>
    </message>
    <message>
        <source>Connect</source>
        <comment>addMeterConnect</comment>
        <translation>Connect</translation>
    </message>
    <message>
        <source>%1 meters are read already: remove one first</source>
        <comment>addMeterFull</comment>
        <translation>%1 meters are read already: remove one first</translation>
    </message>
    <message>
        <source>Name (optional)</source>
        <comment>addMeterLabel</comment>
        <translation>Name (optional)</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>addMeterName</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>No meter found</source>
        <comment>addMeterNoneFound</comment>
        <translation>No meter found</translation>
    </message>
    <message>
        <source>Pick a meter in the list first</source>
        <comment>addMeterNoPick</comment>
        <translation>Pick a meter in the list first</translation>
    </message>
    <message>
        <source>Pick a meter, then press Connect</source>
        <comment>addMeterPick</comment>
        <translation>Pick a meter, then press Connect</translation>
    </message>
    <message>
        <source>Scan again</source>
        <comment>addMeterScanAgain</comment>
        <translation>Scan again</translation>
    </message>
    <message>
        <source>Looking for meters...</source>
        <comment>addMeterScanning</comment>
        <translation>Looking for meters...</translation>
    </message>
    <message>
        <source>Signal</source>
        <comment>addMeterSignal</comment>
        <translation>Signal</translation>
    </message>
    <message>
        <source>This meter is read already</source>
        <comment>addMeterTaken</comment>
        <translation>This meter is read already</translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>meterRemove</comment>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Rename…</source>
        <comment>meterRename</comment>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>Empty: named by its serial number or address</source>
        <comment>meterRenameHint</comment>
        <translation>Empty: named by its serial number or address</translation>
    </message>
    <message>
        <source>Meter name</source>
        <comment>meterRenameTitle</comment>
        <translation>Meter name</translation>
    </message>
    <message>
        <source>Meters</source>
        <comment>meters</comment>
        <translation>Meters</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>metersCount</comment>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Meter %1</source>
        <comment>meterNumbered</comment>
        <translation>Meter %1</translation>
    </message>
    <message>
        <source>Add channel</source>
        <comment>addChannel</comment>
        <translation>Add channel</translation>
    </message>
    <message>
        <source>Add</source>
        <comment>addChannelAdd</comment>
        <translation>Add</translation>
    </message>
    <message>
        <source>The tolerance is a whole number of ms from 1 to %1, or empty</source>
        <comment>addChannelBadTolerance</comment>
        <translation>The tolerance is a whole number of ms from 1 to %1, or empty</translation>
    </message>
    <message>
        <source>%1 channels are derived already: remove one first</source>
        <comment>addChannelFull</comment>
        <translation>%1 channels are derived already: remove one first</translation>
    </message>
    <message>
        <source>A value computed from two meters, logged in a file of its own</source>
        <comment>addChannelHint</comment>
        <translation>A value computed from two meters, logged in a file of its own</translation>
    </message>
    <message>
        <source>Kind</source>
        <comment>addChannelKind</comment>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Meter A</source>
        <comment>addChannelMeterA</comment>
        <translation>Meter A</translation>
    </message>
    <message>
        <source>Meter B</source>
        <comment>addChannelMeterB</comment>
        <translation>Meter B</translation>
    </message>
    <message>
        <source>That meter is not read any more: pick another</source>
        <comment>addChannelNoMeter</comment>
        <translation>That meter is not read any more: pick another</translation>
    </message>
    <message>
        <source>Meter A and meter B must be two different meters</source>
        <comment>addChannelSameMeter</comment>
        <translation>Meter A and meter B must be two different meters</translation>
    </message>
    <message>
        <source>Pairing tolerance (ms)</source>
        <comment>addChannelTolerance</comment>
        <translation>Pairing tolerance (ms)</translation>
    </message>
    <message>
        <source>Empty: automatic</source>
        <comment>addChannelToleranceHint</comment>
        <translation>Empty: automatic</translation>
    </message>
    <message>
        <source>Channels</source>
        <comment>derivedChannels</comment>
        <translation>Channels</translation>
    </message>
    <message>
        <source>Difference A−B</source>
        <comment>derivedDifference</comment>
        <translation>Difference A−B</translation>
    </message>
    <message>
        <source>%1 of %2 and %3</source>
        <comment>derivedFrom</comment>
        <translation>%1 of %2 and %3</translation>
    </message>
    <message>
        <source>Ratio A/B</source>
        <comment>derivedRatio</comment>
        <translation>Ratio A/B</translation>
    </message>
    <message>
        <source>Ratio A/B in dB</source>
        <comment>derivedRatioDb</comment>
        <translation>Ratio A/B in dB</translation>
    </message>
    <message>
        <source>Sum A+B</source>
        <comment>derivedSum</comment>
        <translation>Sum A+B</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>derivedChannelsCount</comment>
        <translation>%1 of %2</translation>
    </message>
</context>
</TS>
