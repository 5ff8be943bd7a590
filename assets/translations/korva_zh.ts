<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name>S</name>
    <message>
        <source>Accmulate</source>
        <comment>accmulate</comment>
        <translation>累 积</translation>
    </message>
    <message>
        <source>KORVA Laser Power Meter</source>
        <comment>appTitle</comment>
        <translation>KORVA 激光功率计</translation>
    </message>
    <message>
        <source>App Version:</source>
        <comment>appVersion</comment>
        <translation>App版本:</translation>
    </message>
    <message>
        <source>Auto</source>
        <comment>auto</comment>
        <translation>自 动</translation>
    </message>
    <message>
        <source>Averaging</source>
        <comment>averaging</comment>
        <translation>平均</translation>
    </message>
    <message>
        <source>avg %1</source>
        <comment>averagingCount</comment>
        <translation>平均 %1</translation>
    </message>
    <message>
        <source>avg %1 s</source>
        <comment>averagingSeconds</comment>
        <translation>平均 %1 秒</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>averagingOff</comment>
        <translation>关</translation>
    </message>
    <message>
        <source>Readings</source>
        <comment>averagingReadings</comment>
        <translation>读数</translation>
    </message>
    <message>
        <source>Seconds</source>
        <comment>averagingTime</comment>
        <translation>秒</translation>
    </message>
    <message>
        <source>The number of readings must be a whole number from 1 to 1000.</source>
        <comment>averagingCountInvalid</comment>
        <translation>读数个数必须是 1 到 1000 之间的整数。</translation>
    </message>
    <message>
        <source>The time must be from 0.1 to 3600 seconds.</source>
        <comment>averagingSecondsInvalid</comment>
        <translation>时间必须在 0.1 到 3600 秒之间。</translation>
    </message>
    <message>
        <source>Bluetooth connected!</source>
        <comment>bluetoothConnected</comment>
        <translation>蓝牙连接成功！</translation>
    </message>
    <message>
        <source>Bluetooth disconnected!</source>
        <comment>bluetoothDisconnected</comment>
        <translation>蓝牙连接已断开！</translation>
    </message>
    <message>
        <source>Blutooth closed, Please open the bluetooth!</source>
        <comment>btNotOpen</comment>
        <translation>手机蓝牙未打开，请打开蓝牙后再连接!</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <comment>calibrate</comment>
        <translation>校 准</translation>
    </message>
    <message>
        <source>Calibrate Device</source>
        <comment>calibrateDevice</comment>
        <translation>校准设备</translation>
    </message>
    <message>
        <source>Calibration Password</source>
        <comment>calibratePassword</comment>
        <translation>设备校准密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>cancel</comment>
        <translation>取 消</translation>
    </message>
    <message>
        <source>Change</source>
        <comment>change</comment>
        <translation>修 改</translation>
    </message>
    <message>
        <source>Chart</source>
        <comment>chart</comment>
        <translation>图 形</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>clear</comment>
        <translation>清 除</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>confirm</comment>
        <translation>确 定</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>confirmChange</comment>
        <translation>确认修改</translation>
    </message>
    <message>
        <source>Conned</source>
        <comment>connected</comment>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Conning</source>
        <comment>connecting</comment>
        <translation>连接中</translation>
    </message>
    <message>
        <source>Current</source>
        <comment>currentColor</comment>
        <translation>当前颜色</translation>
    </message>
    <message>
        <source>Current: </source>
        <comment>currentPower</comment>
        <translation>当前功率: </translation>
    </message>
    <message>
        <source>Data</source>
        <comment>dataContent</comment>
        <translation>数据内容</translation>
    </message>
    <message>
        <source>Calibration Data sent successfully!</source>
        <comment>dataSent</comment>
        <translation>校准数据发送成功！</translation>
    </message>
    <message>
        <source>Device</source>
        <comment>device</comment>
        <translation>设 备</translation>
    </message>
    <message>
        <source>Device Information</source>
        <comment>deviceInfo</comment>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>Device Model:</source>
        <comment>deviceModel</comment>
        <translation>设备型号:</translation>
    </message>
    <message>
        <source>Device Name: </source>
        <comment>deviceName</comment>
        <translation>设备名称: </translation>
    </message>
    <message>
        <source>Device not found!</source>
        <comment>deviceNotFound</comment>
        <translation>没有扫描到功率计!</translation>
    </message>
    <message>
        <source>Digital</source>
        <comment>digital</comment>
        <translation>数 字</translation>
    </message>
    <message>
        <source>NoConn</source>
        <comment>disConnected</comment>
        <translation>已断开</translation>
    </message>
    <message>
        <source>DisConnIng</source>
        <comment>disConnecting</comment>
        <translation>断开中</translation>
    </message>
    <message>
        <source>Failed to connect the power meter, please reconnect!</source>
        <comment>faildConnect</comment>
        <translation>连接功率计失败,请重新连接!</translation>
    </message>
    <message>
        <source>The device is not connected and cannot send data!</source>
        <comment>faildSendData</comment>
        <translation>设备未连接，无法发送数据!</translation>
    </message>
    <message>
        <source>Firmware Version:</source>
        <comment>firmwareVersion</comment>
        <translation>固件版本:</translation>
    </message>
    <message>
        <source>Hardware Version:</source>
        <comment>hardwareVersion</comment>
        <translation>硬件版本:</translation>
    </message>
    <message>
        <source>Hold</source>
        <comment>hold</comment>
        <translation>保 持</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>language</comment>
        <translation>语     言</translation>
    </message>
    <message>
        <source>KORVA Laser Power Meter</source>
        <comment>laserPowerMeter</comment>
        <translation>KORVA激光功率计</translation>
    </message>
    <message>
        <source>NoConn</source>
        <comment>notConnected</comment>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Power</source>
        <comment>power</comment>
        <translation>功率</translation>
    </message>
    <message>
        <source>Power Curves</source>
        <comment>powerChart</comment>
        <translation>功率曲线</translation>
    </message>
    <message>
        <source>Power Digital</source>
        <comment>powerDigital</comment>
        <translation>功率数字</translation>
    </message>
    <message>
        <source>Power Progress</source>
        <comment>powerProgress</comment>
        <translation>功率进度条</translation>
    </message>
    <message>
        <source>Read data</source>
        <comment>readData</comment>
        <translation>读取校准数据</translation>
    </message>
    <message>
        <source>Fast</source>
        <comment>refreshH</comment>
        <translation>快速</translation>
    </message>
    <message>
        <source>Slow</source>
        <comment>refreshL</comment>
        <translation>慢速</translation>
    </message>
    <message>
        <source>Medium</source>
        <comment>refreshM</comment>
        <translation>中速</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <comment>restore</comment>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Scaning</source>
        <comment>scaning</comment>
        <translation>扫描中</translation>
    </message>
    <message>
        <source>SCPI (VISA)</source>
        <comment>scpiHeading</comment>
        <translation>SCPI（VISA）</translation>
    </message>
    <message>
        <source>Any program on this computer may use it</source>
        <comment>scpiOpen</comment>
        <translation>本机上的任何程序都可以使用</translation>
    </message>
    <message>
        <source>Clients send the token first (SYST:AUTH)</source>
        <comment>scpiTokenFirst</comment>
        <translation>客户端须先发送令牌（SYST:AUTH）</translation>
    </message>
    <message>
        <source>Select the color of power curves</source>
        <comment>selectChartColor</comment>
        <translation>选择功率曲线的颜色</translation>
    </message>
    <message>
        <source>Select the color of power digital</source>
        <comment>selectDigitalColor</comment>
        <translation>选择功率数字的显示颜色</translation>
    </message>
    <message>
        <source>Select the color of power progess bar</source>
        <comment>selectProgressColor</comment>
        <translation>选择功率进度条的颜色</translation>
    </message>
    <message>
        <source>Serial No:</source>
        <comment>serialNo</comment>
        <translation>序列号:</translation>
    </message>
    <message>
        <source>Wavelength: </source>
        <comment>setWavelength</comment>
        <translation>波 长: </translation>
    </message>
    <message>
        <source>%1 nm is outside %2 to %3 nm</source>
        <comment>wavelengthOutOfRange</comment>
        <translation>%1 nm 超出 %2 到 %3 nm 的范围</translation>
    </message>
    <message>
        <source>Settings</source>
        <comment>settings</comment>
        <translation>设 置</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <comment>softwareVersion</comment>
        <translation>软件版本:</translation>
    </message>
    <message>
        <source>Temperature:</source>
        <comment>temperature</comment>
        <translation>温度:</translation>
    </message>
    <message>
        <source>Time</source>
        <comment>time</comment>
        <translation>时间</translation>
    </message>
    <message>
        <source>Write data</source>
        <comment>writeData</comment>
        <translation>写入校准数据</translation>
    </message>
    <message>
        <source>The device calibration password is wrong!</source>
        <comment>wrongPassword</comment>
        <translation>设备校准密码错误！</translation>
    </message>
    <message>
        <source>Zero</source>
        <comment>zero</comment>
        <translation>归 零</translation>
    </message>
    <message>
        <source>Recording is failing: readings are kept in memory and written when possible.</source>
        <comment>recordingFailing</comment>
        <translation>记录失败：读数暂存在内存中，可写入时再写入。</translation>
    </message>
    <message>
        <source>Recording works again: the kept readings have been written.</source>
        <comment>recordingRestored</comment>
        <translation>记录已恢复：暂存的读数已写入。</translation>
    </message>
    <message>
        <source>Not a regular file, left untouched: %1</source>
        <comment>fileNotRegular</comment>
        <translation>不是普通文件，未作改动：%1</translation>
    </message>
    <message>
        <source>The settings could not be read; the file was kept as %1 and the defaults apply.</source>
        <comment>settingsSetAside</comment>
        <translation>无法读取设置；该文件已另存为 %1，现使用默认设置。</translation>
    </message>
    <message>
        <source>The local API could not listen on port %1; the program runs on without it.</source>
        <comment>apiNotListening</comment>
        <translation>本地 API 无法监听端口 %1；程序继续运行，但不提供 API。</translation>
    </message>
    <message>
        <source>Session logs</source>
        <comment>sessionLogs</comment>
        <translation>会话记录</translation>
    </message>
    <message>
        <source>Choose</source>
        <comment>chooseFolder</comment>
        <translation>选择</translation>
    </message>
    <message>
        <source>Open</source>
        <comment>openFolder</comment>
        <translation>打开</translation>
    </message>
    <message>
        <source>Stability</source>
        <comment>stability</comment>
        <translation>稳定性</translation>
    </message>
    <message>
        <source>N</source>
        <comment>stabilityCount</comment>
        <translation>读数</translation>
    </message>
    <message>
        <source>Max</source>
        <comment>stabilityMax</comment>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Mean</source>
        <comment>stabilityMean</comment>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Min</source>
        <comment>stabilityMin</comment>
        <translation>最小值</translation>
    </message>
    <message>
        <source>%1 min</source>
        <comment>stabilityMinutes</comment>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>P-P</source>
        <comment>stabilityPeakToPeak</comment>
        <translation>峰峰值</translation>
    </message>
    <message>
        <source>RSD</source>
        <comment>stabilityRsd</comment>
        <translation>RSD</translation>
    </message>
    <message>
        <source>Run</source>
        <comment>stabilityRun</comment>
        <translation>本次</translation>
    </message>
    <message>
        <source>SD</source>
        <comment>stabilitySd</comment>
        <translation>标准差</translation>
    </message>
    <message>
        <source>%1 s</source>
        <comment>stabilitySeconds</comment>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>Last %1</source>
        <comment>stabilityWindow</comment>
        <translation>最近 %1</translation>
    </message>
    <message>
        <source>HIGH</source>
        <comment>alarmBadgeHigh</comment>
        <translation>过高</translation>
    </message>
    <message>
        <source>LOW</source>
        <comment>alarmBadgeLow</comment>
        <translation>过低</translation>
    </message>
    <message>
        <source>NEAR FULL SCALE</source>
        <comment>alarmBadgeNearFull</comment>
        <translation>接近满量程</translation>
    </message>
    <message>
        <source>OVERFLOW</source>
        <comment>alarmBadgeOverflow</comment>
        <translation>超量程</translation>
    </message>
    <message>
        <source>High alarm</source>
        <comment>alarmHigh</comment>
        <translation>高功率报警</translation>
    </message>
    <message>
        <source>Power above the high alarm: %1</source>
        <comment>alarmHighNotice</comment>
        <translation>功率高于高功率报警值：%1</translation>
    </message>
    <message>
        <source>Low alarm</source>
        <comment>alarmLow</comment>
        <translation>低功率报警</translation>
    </message>
    <message>
        <source>Power below the low alarm: %1</source>
        <comment>alarmLowNotice</comment>
        <translation>功率低于低功率报警值：%1</translation>
    </message>
    <message>
        <source>Near full scale</source>
        <comment>alarmNearFull</comment>
        <translation>接近满量程</translation>
    </message>
    <message>
        <source>Power near the full scale of the range: %1</source>
        <comment>alarmNearFullNotice</comment>
        <translation>功率接近量程满度：%1</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>alarmOff</comment>
        <translation>关</translation>
    </message>
    <message>
        <source>On</source>
        <comment>alarmOn</comment>
        <translation>开</translation>
    </message>
    <message>
        <source>Power over the range (OverFlow): %1</source>
        <comment>alarmOverflowNotice</comment>
        <translation>功率超出量程（OverFlow）：%1</translation>
    </message>
    <message>
        <source>Alarms</source>
        <comment>alarms</comment>
        <translation>报警</translation>
    </message>
    <message>
        <source>Correction factor</source>
        <comment>correctionFactor</comment>
        <translation>校正系数</translation>
    </message>
    <message>
        <source>The factor must be a number from 0.000001 to 1000000.</source>
        <comment>factorInvalid</comment>
        <translation>系数必须是 0.000001 到 1000000 之间的数。</translation>
    </message>
    <message>
        <source>No reading to take as the reference.</source>
        <comment>noReadingForReference</comment>
        <translation>没有可用作参考值的读数。</translation>
    </message>
    <message>
        <source>none</source>
        <comment>noReference</comment>
        <translation>无</translation>
    </message>
    <message>
        <source>Readout</source>
        <comment>readout</comment>
        <translation>读数</translation>
    </message>
    <message>
        <source>Reference</source>
        <comment>readoutReference</comment>
        <translation>参考值</translation>
    </message>
    <message>
        <source>Unit</source>
        <comment>readoutUnit</comment>
        <translation>单位</translation>
    </message>
    <message>
        <source>The reference must be a reading above zero.</source>
        <comment>referenceNotPositive</comment>
        <translation>参考值必须是大于零的读数。</translation>
    </message>
    <message>
        <source>Set reference</source>
        <comment>setReference</comment>
        <translation>设为参考</translation>
    </message>
    <message>
        <source>Peak: </source>
        <comment>peak</comment>
        <translation>峰值: </translation>
    </message>
    <message>
        <source>Reset peak</source>
        <comment>resetPeak</comment>
        <translation>峰值复位</translation>
    </message>
    <message>
        <source>Energy: </source>
        <comment>energy</comment>
        <translation>能量: </translation>
    </message>
    <message>
        <source>Since reset: </source>
        <comment>energySinceReset</comment>
        <translation>复位后: </translation>
    </message>
    <message>
        <source>Reset energy</source>
        <comment>energyReset</comment>
        <translation>能量复位</translation>
    </message>
    <message>
        <source>Show energy</source>
        <comment>energyShow</comment>
        <translation>显示能量</translation>
    </message>
    <message>
        <source>Tuning</source>
        <comment>tuning</comment>
        <translation>对 准</translation>
    </message>
    <message>
        <source>All meters: every meter's curve on one axis</source>
        <comment>chartAllMeters</comment>
        <translation>所有功率计：每台功率计的曲线共用一个坐标轴</translation>
    </message>
    <message>
        <source>Copy the chart image</source>
        <comment>chartCopyImage</comment>
        <translation>复制图表图像</translation>
    </message>
    <message>
        <source>Wheel zoom, drag pan, Shift+drag box zoom, double-click back; + − ← → Home; H histogram</source>
        <comment>chartExplorerHint</comment>
        <translation>滚轮缩放，拖动平移，Shift+拖动框选缩放，双击返回；按键 + − ← → Home；H 直方图</translation>
    </message>
    <message>
        <source>Save the visible points as CSV</source>
        <comment>chartExportCsv</comment>
        <translation>将可见数据点保存为 CSV</translation>
    </message>
    <message>
        <source>Save the chart as PNG</source>
        <comment>chartExportPng</comment>
        <translation>将图表保存为 PNG</translation>
    </message>
    <message>
        <source>Save the chart as PNG at double size</source>
        <comment>chartExportPng2x</comment>
        <translation>将图表保存为两倍尺寸的 PNG</translation>
    </message>
    <message>
        <source>Freeze the chart to zoom and export (Space); readings go on</source>
        <comment>chartFreeze</comment>
        <translation>冻结图表以便缩放和导出（空格键）；测量继续进行</translation>
    </message>
    <message>
        <source>Histogram</source>
        <comment>chartHistogram</comment>
        <translation>直方图</translation>
    </message>
    <message>
        <source>mean</source>
        <comment>chartHistogramMean</comment>
        <translation>均值</translation>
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
        <translation>返回实时图表（空格键或双击）</translation>
    </message>
    <message>
        <source>Open a session log in a replay window</source>
        <comment>chartOpenLog</comment>
        <translation>在回放窗口中打开测量记录</translation>
    </message>
    <message>
        <source>Paused %1</source>
        <comment>chartPaused</comment>
        <translation>已暂停 %1</translation>
    </message>
    <message>
        <source>Shown meter: this meter's curve alone</source>
        <comment>chartShownMeter</comment>
        <translation>当前功率计：仅显示本功率计的曲线</translation>
    </message>
    <message>
        <source>Mark</source>
        <comment>mark</comment>
        <translation>标记</translation>
    </message>
    <message>
        <source>Mark this moment on the chart and in the session log (M)</source>
        <comment>markHint</comment>
        <translation>在图表和测量记录中标记此刻（M 键）</translation>
    </message>
    <message>
        <source>Mark %1</source>
        <comment>markNumbered</comment>
        <translation>标记 %1</translation>
    </message>
    <message>
        <source>Could not save the file: %1</source>
        <comment>exportFailed</comment>
        <translation>无法保存文件：%1</translation>
    </message>
    <message>
        <source>Line %1: %2. %3 bad rows were left out; the other rows are shown.</source>
        <comment>replayBadRows</comment>
        <translation>第 %1 行：%2。已略去 %3 行错误数据，其余数据照常显示。</translation>
    </message>
    <message>
        <source>Loading %1</source>
        <comment>replayLoading</comment>
        <translation>正在加载 %1</translation>
    </message>
    <message>
        <source>Meter %1, serial %2, run started %3</source>
        <comment>replayMeter</comment>
        <translation>仪表 %1，序列号 %2，开始于 %3</translation>
    </message>
    <message>
        <source>Line %1: %2. This file cannot be shown as a session log.</source>
        <comment>replayNotLog</comment>
        <translation>第 %1 行：%2。该文件无法作为测量记录显示。</translation>
    </message>
    <message>
        <source>Session logs (*.csv)</source>
        <comment>replaySessionLogs</comment>
        <translation>测量记录 (*.csv)</translation>
    </message>
    <message>
        <source>In view: N %1   Mean %2   Min %3   Max %4   SD %5</source>
        <comment>replaySpan</comment>
        <translation>视图内：N %1   平均 %2   最小 %3   最大 %4   标准差 %5</translation>
    </message>
    <message>
        <source>Replay: %1</source>
        <comment>replayTitle</comment>
        <translation>回放：%1</translation>
    </message>
    <message>
        <source>Line %1: %2. %3 rows skipped: %4; the other rows are shown.</source>
        <comment>replaySkippedRows</comment>
        <translation>第 %1 行：%2。已跳过 %3 行：%4；其余数据照常显示。</translation>
    </message>
    <message>
        <source>unreadable (%1)</source>
        <comment>replaySkipUnreadable</comment>
        <translation>无法读取（%1）</translation>
    </message>
    <message>
        <source>power out of range (%1)</source>
        <comment>replaySkipPower</comment>
        <translation>功率超出范围（%1）</translation>
    </message>
    <message>
        <source>time out of range (%1)</source>
        <comment>replaySkipTime</comment>
        <translation>时间超出范围（%1）</translation>
    </message>
    <message>
        <source>time going backwards (%1)</source>
        <comment>replaySkipBackwards</comment>
        <translation>时间倒退（%1）</translation>
    </message>
    <message>
        <source>time jumping ahead (%1)</source>
        <comment>replaySkipAhead</comment>
        <translation>时间向前跳跃（%1）</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>replaySkipList</comment>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <comment>reconnectAutomatically</comment>
        <translation>自动重连</translation>
    </message>
    <message>
        <source>Reconnecting to the meter (attempt %1)...</source>
        <comment>reconnecting</comment>
        <translation>正在重新连接功率计（第 %1 次）…</translation>
    </message>
    <message>
        <source>Broker</source>
        <comment>mqttBroker</comment>
        <translation>代理服务器</translation>
    </message>
    <message>
        <source>Password file</source>
        <comment>mqttPasswordFile</comment>
        <translation>密码文件</translation>
    </message>
    <message>
        <source>Publish</source>
        <comment>mqttPublish</comment>
        <translation>发布</translation>
    </message>
    <message>
        <source>User</source>
        <comment>mqttUser</comment>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Clear</source>
        <comment>apiClearToken</comment>
        <translation>清除</translation>
    </message>
    <message>
        <source>Commands refused: no token</source>
        <comment>apiCommandsRefused</comment>
        <translation>拒绝命令：未设置令牌</translation>
    </message>
    <message>
        <source>Commands need the token</source>
        <comment>apiCommandsWithToken</comment>
        <translation>命令需要令牌</translation>
    </message>
    <message>
        <source>Port %1 cannot be used</source>
        <comment>apiFailed</comment>
        <translation>无法使用端口 %1</translation>
    </message>
    <message>
        <source>Local API</source>
        <comment>apiHeading</comment>
        <translation>本地 API</translation>
    </message>
    <message>
        <source>Listen</source>
        <comment>apiListen</comment>
        <translation>监听</translation>
    </message>
    <message>
        <source>Listening on %1</source>
        <comment>apiListening</comment>
        <translation>正在监听 %1</translation>
    </message>
    <message>
        <source>Port</source>
        <comment>apiPort</comment>
        <translation>端口</translation>
    </message>
    <message>
        <source>Token</source>
        <comment>apiToken</comment>
        <translation>令牌</translation>
    </message>
    <message>
        <source>None</source>
        <comment>apiTokenNone</comment>
        <translation>未设置</translation>
    </message>
    <message>
        <source>Saved</source>
        <comment>apiTokenSaved</comment>
        <translation>已保存</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <comment>mqttConnectingTo</comment>
        <translation>正在连接 %1…</translation>
    </message>
    <message>
        <source>Publishing to %1</source>
        <comment>mqttPublishingTo</comment>
        <translation>正在发布到 %1</translation>
    </message>
    <message>
        <source>%1 ×%2 · %3 at %4</source>
        <comment>alarmBadgeLatched</comment>
        <translation>%1 ×%2 · %3 于 %4</translation>
    </message>
    <message>
        <source>Alarms that crossed their lines. Click to acknowledge.</source>
        <comment>alarmAcknowledgeHint</comment>
        <translation>已越限的报警。点击确认。</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>stabilityCaptionUnit</comment>
        <translation>%1(%2)</translation>
    </message>
    <message>
        <source>Still filling: %1 s of %2 so far</source>
        <comment>stabilityWindowFilling</comment>
        <translation>仍在填充：已有 %1 秒，共 %2</translation>
    </message>
    <message>
        <source>Stability test</source>
        <comment>stabilityTest</comment>
        <translation>稳定性测试</translation>
    </message>
    <message>
        <source>Warm-up</source>
        <comment>stabilityTestWarmUp</comment>
        <translation>预热</translation>
    </message>
    <message>
        <source>Duration</source>
        <comment>stabilityTestDuration</comment>
        <translation>持续时间</translation>
    </message>
    <message>
        <source>Interval</source>
        <comment>stabilityTestInterval</comment>
        <translation>间隔</translation>
    </message>
    <message>
        <source>Every reading</source>
        <comment>stabilityTestEveryReading</comment>
        <translation>每个读数</translation>
    </message>
    <message>
        <source>Start</source>
        <comment>stabilityTestStart</comment>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <comment>stabilityTestStop</comment>
        <translation>停止</translation>
    </message>
    <message>
        <source>Run a test</source>
        <comment>stabilityTestOpenDialog</comment>
        <translation>运行测试</translation>
    </message>
    <message>
        <source>Open report</source>
        <comment>stabilityTestOpenReport</comment>
        <translation>打开报告</translation>
    </message>
    <message>
        <source>Set the times and press Start.</source>
        <comment>stabilityTestReady</comment>
        <translation>设置时间后按“开始”。</translation>
    </message>
    <message>
        <source>Warming up: readings are not counted yet</source>
        <comment>stabilityTestWarmingUp</comment>
        <translation>预热中：读数尚不计入</translation>
    </message>
    <message>
        <source>Measuring: %1 readings so far</source>
        <comment>stabilityTestMeasuring</comment>
        <translation>测量中：已有 %1 个读数</translation>
    </message>
    <message>
        <source>Time left: %1</source>
        <comment>stabilityTestTimeLeft</comment>
        <translation>剩余时间：%1</translation>
    </message>
    <message>
        <source>Connect the meter to start a stability test.</source>
        <comment>stabilityTestNoLink</comment>
        <translation>请先连接功率计再开始稳定性测试。</translation>
    </message>
    <message>
        <source>Report saved: %1</source>
        <comment>stabilityTestReportSaved</comment>
        <translation>报告已保存：%1</translation>
    </message>
    <message>
        <source>The stability report could not be saved: %1</source>
        <comment>stabilityTestReportFailed</comment>
        <translation>无法保存稳定性报告：%1</translation>
    </message>
    <message>
        <source>no session log holds the readings</source>
        <comment>stabilityTestNoSessionLog</comment>
        <translation>没有会话日志包含这些读数</translation>
    </message>
    <message>
        <source>Stability test report</source>
        <comment>stabilityTestReportTitle</comment>
        <translation>稳定性测试报告</translation>
    </message>
    <message>
        <source>Outcome</source>
        <comment>stabilityTestOutcome</comment>
        <translation>结果</translation>
    </message>
    <message>
        <source>Completed</source>
        <comment>stabilityTestCompleted</comment>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Stopped early by the user</source>
        <comment>stabilityTestStopped</comment>
        <translation>已被用户提前停止</translation>
    </message>
    <message>
        <source>Stopped early: the link to the meter was lost</source>
        <comment>stabilityTestLinkLost</comment>
        <translation>提前停止：与功率计的连接已断开</translation>
    </message>
    <message>
        <source>Stopped early: the correction factor changed</source>
        <comment>stabilityTestFactorChanged</comment>
        <translation>提前停止：校正系数已更改</translation>
    </message>
    <message>
        <source>Stopped early: a new run began</source>
        <comment>stabilityTestRunEnded</comment>
        <translation>提前停止：新的测量已开始</translation>
    </message>
    <message>
        <source>Meter</source>
        <comment>stabilityTestMeter</comment>
        <translation>功率计</translation>
    </message>
    <message>
        <source>Model</source>
        <comment>stabilityTestModel</comment>
        <translation>型号</translation>
    </message>
    <message>
        <source>Serial number</source>
        <comment>stabilityTestSerial</comment>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Firmware</source>
        <comment>stabilityTestFirmware</comment>
        <translation>固件</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <comment>stabilityTestWavelength</comment>
        <translation>波长</translation>
    </message>
    <message>
        <source>Range</source>
        <comment>stabilityTestRange</comment>
        <translation>量程</translation>
    </message>
    <message>
        <source>Times</source>
        <comment>stabilityTestTimes</comment>
        <translation>时间</translation>
    </message>
    <message>
        <source>Started</source>
        <comment>stabilityTestStarted</comment>
        <translation>开始于</translation>
    </message>
    <message>
        <source>Measured from</source>
        <comment>stabilityTestMeasuredFrom</comment>
        <translation>测量开始于</translation>
    </message>
    <message>
        <source>Ended</source>
        <comment>stabilityTestEnded</comment>
        <translation>结束于</translation>
    </message>
    <message>
        <source>Session log</source>
        <comment>stabilityTestSessionLog</comment>
        <translation>会话日志</translation>
    </message>
    <message>
        <source>Rows with elapsed_s from %1 to %2 s (the warm-up left out)</source>
        <comment>stabilityTestRows</comment>
        <translation>elapsed_s 从 %1 到 %2 秒的行（不含预热）</translation>
    </message>
    <message>
        <source>Program</source>
        <comment>stabilityTestProgram</comment>
        <translation>程序</translation>
    </message>
    <message>
        <source>Figures</source>
        <comment>stabilityTestFigures</comment>
        <translation>统计结果</translation>
    </message>
    <message>
        <source>Standard deviation (sample)</source>
        <comment>stabilityTestSd</comment>
        <translation>标准差（样本）</translation>
    </message>
    <message>
        <source>RMS stability (σ / mean)</source>
        <comment>stabilityTestRms</comment>
        <translation>RMS 稳定度（σ / 平均值）</translation>
    </message>
    <message>
        <source>Peak-to-peak stability ((max − min) / mean)</source>
        <comment>stabilityTestPeakToPeak</comment>
        <translation>峰峰值稳定度（（最大 − 最小）/ 平均值）</translation>
    </message>
    <message>
        <source>Drift (least-squares slope)</source>
        <comment>stabilityTestDrift</comment>
        <translation>漂移（最小二乘斜率）</translation>
    </message>
    <message>
        <source>Drift over the measurement</source>
        <comment>stabilityTestDriftChange</comment>
        <translation>测量期间的漂移</translation>
    </message>
    <message>
        <source>%1 per hour</source>
        <comment>stabilityTestPerHour</comment>
        <translation>每小时 %1</translation>
    </message>
    <message>
        <source>—</source>
        <comment>stabilityTestNoFigure</comment>
        <translation>—</translation>
    </message>
    <message>
        <source>Power over the measurement</source>
        <comment>stabilityTestCurve</comment>
        <translation>测量期间的功率</translation>
    </message>
    <message>
        <source>Histogram of the readings</source>
        <comment>stabilityTestHistogram</comment>
        <translation>读数直方图</translation>
    </message>
    <message>
        <source>Power/ %1</source>
        <comment>stabilityTestHistogramPower</comment>
        <translation>功率/ %1</translation>
    </message>
    <message>
        <source>Count</source>
        <comment>stabilityTestHistogramCount</comment>
        <translation>数量</translation>
    </message>
    <message>
        <source>On, but no broker is set: enter the broker's host</source>
        <comment>mqttNoBroker</comment>
        <translation>已开启，但未设置代理：请输入代理主机</translation>
    </message>
    <message>
        <source>%1 not reached (%2), retrying in %3 s</source>
        <comment>mqttNotReached</comment>
        <translation>无法连接 %1（%2），%3 秒后重试</translation>
    </message>
    <message>
        <source>%1 refused the connection (%2), retrying</source>
        <comment>mqttRefused</comment>
        <translation>%1 拒绝了连接（%2），正在重试</translation>
    </message>
    <message>
        <source>Connection to %1 lost, retrying</source>
        <comment>mqttLost</comment>
        <translation>与 %1 的连接已断开，正在重试</translation>
    </message>
    <message>
        <source>The broker's host %1 was not found, retrying</source>
        <comment>mqttHostNotFound</comment>
        <translation>未找到代理主机 %1，正在重试</translation>
    </message>
    <message>
        <source>%1 accepted the connection but did not answer MQTT, retrying</source>
        <comment>mqttNoAnswer</comment>
        <translation>%1 接受了连接但未应答 MQTT，正在重试</translation>
    </message>
    <message>
        <source>%1 broke off TLS: is it a plain MQTT port? Retrying</source>
        <comment>mqttTlsFailed</comment>
        <translation>%1 中断了 TLS：是否为普通 MQTT 端口？正在重试</translation>
    </message>
    <message>
        <source>%1 closed without answering MQTT: does it want TLS? Retrying</source>
        <comment>mqttClosedEarly</comment>
        <translation>%1 未应答 MQTT 即关闭连接：是否需要 TLS？正在重试</translation>
    </message>
    <message>
        <source>Home Assistant</source>
        <comment>mqttDiscovery</comment>
        <translation>Home Assistant</translation>
    </message>
    <message>
        <source>Interval (s)</source>
        <comment>mqttInterval</comment>
        <translation>间隔（秒）</translation>
    </message>
    <message>
        <source>Topic prefix</source>
        <comment>mqttPrefix</comment>
        <translation>主题前缀</translation>
    </message>
    <message>
        <source>Every reading</source>
        <comment>loggingEveryReading</comment>
        <translation>每个读数</translation>
    </message>
    <message>
        <source>%1 h</source>
        <comment>loggingHours</comment>
        <translation>%1 小时</translation>
    </message>
    <message>
        <source>Logging interval</source>
        <comment>loggingInterval</comment>
        <translation>记录间隔</translation>
    </message>
    <message>
        <source>From the next run on</source>
        <comment>loggingNextRun</comment>
        <translation>下次记录起生效</translation>
    </message>
    <message>
        <source>Trigger armed: &gt; %1</source>
        <comment>triggerArmed</comment>
        <translation>触发已待命：&gt; %1</translation>
    </message>
    <message>
        <source>Changes only: &gt; %1 %</source>
        <comment>triggerChangesArmed</comment>
        <translation>仅记录变化：&gt; %1 %</translation>
    </message>
    <message>
        <source>Changes only</source>
        <comment>triggerChangesOnly</comment>
        <translation>仅记录变化</translation>
    </message>
    <message>
        <source>Triggered logging</source>
        <comment>triggerHeading</comment>
        <translation>触发记录</translation>
    </message>
    <message>
        <source>Hold time</source>
        <comment>triggerHold</comment>
        <translation>保持时间</translation>
    </message>
    <message>
        <source>Hysteresis</source>
        <comment>triggerHysteresis</comment>
        <translation>回差</translation>
    </message>
    <message>
        <source>Not applied: threshold up to 100000 mW, hysteresis 0 to 90 %, hold 0 to 3600 s, changes up to 1000 %</source>
        <comment>triggerLimits</comment>
        <translation>未应用：阈值最大 100000 mW，回差 0 至 90 %，保持时间 0 至 3600 s，变化最大 1000 %</translation>
    </message>
    <message>
        <source>Recording (triggered)</source>
        <comment>triggerRecording</comment>
        <translation>正在记录（已触发）</translation>
    </message>
    <message>
        <source>Start above</source>
        <comment>triggerThreshold</comment>
        <translation>高于此值开始</translation>
    </message>
    <message>
        <source>Add meter</source>
        <comment>addMeter</comment>
        <translation>添加功率计</translation>
    </message>
    <message>
        <source>Address</source>
        <comment>addMeterAddress</comment>
        <translation>地址</translation>
    </message>
    <message>
        <source>Connect</source>
        <comment>addMeterConnect</comment>
        <translation>连接</translation>
    </message>
    <message>
        <source>%1 meters are read already: remove one first</source>
        <comment>addMeterFull</comment>
        <translation>已在读取 %1 台功率计：请先移除一台</translation>
    </message>
    <message>
        <source>Name (optional)</source>
        <comment>addMeterLabel</comment>
        <translation>名称（可选）</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>addMeterName</comment>
        <translation>名称</translation>
    </message>
    <message>
        <source>No meter found</source>
        <comment>addMeterNoneFound</comment>
        <translation>未找到功率计</translation>
    </message>
    <message>
        <source>Pick a meter in the list first</source>
        <comment>addMeterNoPick</comment>
        <translation>请先在列表中选择一台功率计</translation>
    </message>
    <message>
        <source>Pick a meter, then press Connect</source>
        <comment>addMeterPick</comment>
        <translation>选择一台功率计，然后按“连接”</translation>
    </message>
    <message>
        <source>Scan again</source>
        <comment>addMeterScanAgain</comment>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Looking for meters...</source>
        <comment>addMeterScanning</comment>
        <translation>正在查找功率计…</translation>
    </message>
    <message>
        <source>Signal</source>
        <comment>addMeterSignal</comment>
        <translation>信号</translation>
    </message>
    <message>
        <source>This meter is read already</source>
        <comment>addMeterTaken</comment>
        <translation>此功率计已在读取</translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>meterRemove</comment>
        <translation>移除</translation>
    </message>
    <message>
        <source>Rename…</source>
        <comment>meterRename</comment>
        <translation>重命名…</translation>
    </message>
    <message>
        <source>Empty: named by its serial number or address</source>
        <comment>meterRenameHint</comment>
        <translation>留空：以序列号或地址命名</translation>
    </message>
    <message>
        <source>Meter name</source>
        <comment>meterRenameTitle</comment>
        <translation>功率计名称</translation>
    </message>
    <message>
        <source>Meters</source>
        <comment>meters</comment>
        <translation>功率计</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>metersCount</comment>
        <translation>%1 / %2 台</translation>
    </message>
    <message>
        <source>Meter %1</source>
        <comment>meterNumbered</comment>
        <translation>功率计 %1</translation>
    </message>
    <message>
        <source>Add channel</source>
        <comment>addChannel</comment>
        <translation>添加通道</translation>
    </message>
    <message>
        <source>Add</source>
        <comment>addChannelAdd</comment>
        <translation>添 加</translation>
    </message>
    <message>
        <source>The tolerance is a whole number of ms from 1 to %1, or empty</source>
        <comment>addChannelBadTolerance</comment>
        <translation>容差须为 1 到 %1 的整数毫秒，或留空</translation>
    </message>
    <message>
        <source>%1 channels are derived already: remove one first</source>
        <comment>addChannelFull</comment>
        <translation>已有 %1 个派生通道：请先移除一个</translation>
    </message>
    <message>
        <source>A value computed from two meters, logged in a file of its own</source>
        <comment>addChannelHint</comment>
        <translation>由两台功率计计算出的值，记录在单独的文件中</translation>
    </message>
    <message>
        <source>Kind</source>
        <comment>addChannelKind</comment>
        <translation>类型</translation>
    </message>
    <message>
        <source>Meter A</source>
        <comment>addChannelMeterA</comment>
        <translation>功率计 A</translation>
    </message>
    <message>
        <source>Meter B</source>
        <comment>addChannelMeterB</comment>
        <translation>功率计 B</translation>
    </message>
    <message>
        <source>That meter is not read any more: pick another</source>
        <comment>addChannelNoMeter</comment>
        <translation>该功率计已不再读取：请另选一台</translation>
    </message>
    <message>
        <source>Meter A and meter B must be two different meters</source>
        <comment>addChannelSameMeter</comment>
        <translation>功率计 A 和功率计 B 必须是两台不同的功率计</translation>
    </message>
    <message>
        <source>Pairing tolerance (ms)</source>
        <comment>addChannelTolerance</comment>
        <translation>配对容差（毫秒）</translation>
    </message>
    <message>
        <source>Empty: automatic</source>
        <comment>addChannelToleranceHint</comment>
        <translation>留空：自动</translation>
    </message>
    <message>
        <source>Channels</source>
        <comment>derivedChannels</comment>
        <translation>派生通道</translation>
    </message>
    <message>
        <source>Difference A−B</source>
        <comment>derivedDifference</comment>
        <translation>差值 A−B</translation>
    </message>
    <message>
        <source>%1 of %2 and %3</source>
        <comment>derivedFrom</comment>
        <translation>%2 与 %3 的%1</translation>
    </message>
    <message>
        <source>Ratio A/B</source>
        <comment>derivedRatio</comment>
        <translation>比值 A/B</translation>
    </message>
    <message>
        <source>Ratio A/B in dB</source>
        <comment>derivedRatioDb</comment>
        <translation>比值 A/B（dB）</translation>
    </message>
    <message>
        <source>Sum A+B</source>
        <comment>derivedSum</comment>
        <translation>和 A+B</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>derivedChannelsCount</comment>
        <translation>%1 / %2 个</translation>
    </message>
</context>
</TS>
