#pragma once
#include "ble_central.h"
#include "simulated_meter_sensor.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class Timers;

Q_DECLARE_LOGGING_CATEGORY(lcSimulator)

// How the built-in meter behaves; the defaults are what `--simulate` shows.
struct SimulatedMeterOptions {
    static inline const QString kDefaultAddress = QStringLiteral("5A:1C:00:00:20:01");
    static inline const QString kDefaultName = QStringLiteral("KORVA Meter SIM");

    QString model = QStringLiteral("RZA-20H"); // "RZA-10H", "RZA-20H" or "RZA-40H"
    // Who the meter is: the address it advertises and answers at, the name it advertises and the
    // serial number it answers CXN with (empty: SimulatedMeter::serialFor(model, 1)). Meters side
    // by side need addresses of their own.
    QString address = kDefaultAddress;
    QString name = kDefaultName;
    QString serial;
    // The laser this meter looks at, as a share of the level the range usually shows: meters side
    // by side measure different beams.
    double beamScale = 1.0;
    int readingsPerSecond = 10;
    // The link's ATT MTU: a notification carries up to MTU - 3 bytes. The meter's bridge takes
    // the larger MTU the central offers, so at high rates several lines share a notification;
    // 23, the LE default, cuts longer reply lines across notifications.
    int mtu = 247;
    std::optional<quint32> seed; // set: the same readings on every run
    int connectDelayMs = 600;
};

// A KORVA meter that lives inside the program (`--simulate`): it advertises, accepts a
// connection, offers the meter's service and characteristic and speaks the meter's whole command
// language, streaming power readings while notifications are on (one "PO" line per reading, paced
// by the clock). Like a real link, nothing is answered inside the call that asked: every reply
// comes later through the timers.
class SimulatedMeter final : public BleCentral {
    Q_OBJECT
public:
    using Options = SimulatedMeterOptions;

    // Where and as what a meter with the default options advertises.
    static inline const QString kAddress = SimulatedMeterOptions::kDefaultAddress;
    static inline const QString kName = SimulatedMeterOptions::kDefaultName;
    static inline const QString kGenericAccessUuid =
        QStringLiteral("00001800-0000-1000-8000-00805f9b34fb");
    static inline const QString kServiceUuid =
        QStringLiteral("0000fff0-0000-1000-8000-00805f9b34fb");
    // The meter's output waiting for the link is held to this many bytes, more than a second of
    // readings at the highest rate; beyond it lines are dropped, as a bridge with a full buffer
    // drops them.
    static constexpr qsizetype kMaxWaitingBytes = 16 * 1024;

    explicit SimulatedMeter(Timers& timers, Options options = {}, QObject* parent = nullptr);

    // The serial number of simulated meter `number` (1..) of `model`: "KS20H-SIM01" for the
    // first RZA-20H.
    [[nodiscard]] static QString serialFor(const QString& model, int number);

    [[nodiscard]] QString serviceLocation() const override;
    void initialize(Done done) override;
    [[nodiscard]] QString version() const override;
    [[nodiscard]] AdapterState adapterState() const override { return AdapterState::On; }
    void startScan() override;
    void stopScan() override;
    void connectToDevice(const QString& address, Done done) override;
    void disconnectFromDevice(const QString& address, Done done) override;
    [[nodiscard]] int maximumMtu(const QString& address) const override;
    void services(const QString& address, ListDone done) override;
    void characteristics(const QString& address, const QString& service, ListDone done) override;
    void subscribe(const QString& address, const QString& service, const QString& characteristic,
                   Done done) override;
    void writeWithoutResponse(const QString& address, const QString& service,
                              const QString& characteristic, const QByteArray& bytes,
                              Done done) override;

    // The radio link drops (meter switched off or carried away): the stream stops and a
    // disconnected event follows, without anyone asking.
    void simulateLinkLoss();

    [[nodiscard]] bool isConnected() const { return m_link == Link::Connected; }
    [[nodiscard]] bool isStreaming() const { return m_subscribed; }
    [[nodiscard]] const Options& options() const { return m_options; }
    [[nodiscard]] const QString& address() const { return m_options.address; }
    // The most bytes one notification carries on this link.
    [[nodiscard]] int notificationBytes() const { return m_options.mtu - 3; }
    // The meter's output the link has not carried yet.
    [[nodiscard]] qsizetype waitingBytes() const { return m_outbox.size(); }
    // Last calibration value sent with "STA".."STF" (letter 'A'..'F'); empty when none.
    [[nodiscard]] QString calibrationValue(char letter) const;

private:
    enum class Link { Idle, Connecting, Connected };

    // Runs `callback` after `milliseconds` unless this meter is gone by then.
    void later(int milliseconds, std::function<void()> callback);
    [[nodiscard]] bool isMeterAddress(const QString& address) const;
    [[nodiscard]] QString linkError(const QString& address) const;
    void endLink();
    void advertise(quint64 scanGeneration);

    // The notification stream (simulated_meter_stream.cpp).
    void startStream(quint64 linkGeneration);
    void streamReadings(quint64 linkGeneration);
    // Hands a message to the bridge, which sends it at the link's next connection events.
    void notify(const QByteArray& message);
    void drain(quint64 linkGeneration);
    [[nodiscard]] QByteArray takeNotification();
    void noteDroppedLine();

    // The command language (simulated_meter_protocol.cpp).
    void receive(const QByteArray& bytes);
    void collectTable(const QByteArray& bytes);
    void execute(const QString& command);
    void reply(const QString& code, const QString& payload);
    [[nodiscard]] bool answerQuery(const QString& command);
    [[nodiscard]] static QString readingText(double milliwatts);
    [[nodiscard]] QString parametersAnswer() const;
    [[nodiscard]] QString calibrationTableAnswer() const;
    void storeCalibrationTable(const QString& table);

    Timers& m_timers;
    Options m_options;
    SimulatedSensor m_sensor;

    Link m_link = Link::Idle;
    bool m_subscribed = false;
    bool m_scanning = false;
    // Bumped whenever a link or a scan ends, so callbacks of the old one do nothing.
    quint64 m_linkGeneration = 0;
    quint64 m_scanGeneration = 0;
    // The stream's start on the clock and the readings sent since: reading n is due n / rate
    // seconds after the start.
    qint64 m_streamStartMs = 0;
    qint64 m_readingsSent = 0;
    QByteArray m_outbox; // at most kMaxWaitingBytes
    bool m_draining = false;
    qint64 m_lastEventMs = 0;  // the connection event the bridge last sent at
    qint64 m_droppedLines = 0; // since the last console line about them
    std::optional<qint64> m_lastDropWarningMs;
    QByteArray m_input;
    // A calibration table being written ("SSS" + rows), possibly over several writes.
    bool m_receivingTable = false;
    QByteArray m_table;
    quint64 m_tablePieces = 0;

    // What the meter remembers.
    int m_wavelength = 450;
    std::array<QString, 7> m_parameters;
    std::array<QString, 6> m_calibrationValues;
    QStringList m_calibrationTable;
};
