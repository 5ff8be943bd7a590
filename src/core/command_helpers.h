#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class Data;
class Notifier;
class Timers;

// The small helpers through which the program talks to the meter and to the user outside the
// window: command frames, the queries after connecting, Zero, the refresh rate and desktop
// notifications. Writes go through `Writer` (the link manager's writeData), so the helpers can be
// exercised without a link.
class Commands {
public:
    // Writes bytes to the meter; `done` gets the error text, empty on success.
    using Writer =
        std::function<void(const QByteArray& bytes, std::function<void(const QString&)> done)>;

    // Who asked for a write. The user is told (faildSendData) when his command cannot go out;
    // the program's own queries only leave a console line, so a lost link does not raise a
    // notification for each of them.
    enum class Sender { User, Program };

    Commands(Data& data, Timers& timers, Notifier& notifier, Writer writer);

    // Frames `text` (UTF-8 + CR LF) and writes it without waiting.
    void sendString(const QString& text, Sender sender = Sender::User);
    // The program's own command, sent after a delay.
    void sendStringDelay(const QString& text, int milliseconds);
    // Writes the bytes as they are while the link is usable. `sent` runs once every byte has been
    // written; a link that is down or a failed write runs it never.
    void sendData(const QByteArray& bytes, Sender sender = Sender::User,
                  std::function<void()> sent = {});
    // Queries the meter's identity after a connection, spaced by fixed delays.
    void connectedCheckinfo();
    // The Zero buttons.
    void setZero();
    // The refresh buttons: Medium -> Fast -> Slow -> Medium. The caller rebuilds its screen.
    void setRefresh();
    void showToast(const QString& text);

    // The notification document with `message` in its second text element.
    [[nodiscard]] static QString toastDocument(const QString& message);
    // One command frame: the text in UTF-8 followed by CR LF.
    [[nodiscard]] static QByteArray frame(const QString& text);
    // "[67, 77, 79, 13, 10]" for the console.
    [[nodiscard]] static QString byteListText(const QByteArray& bytes);

    static constexpr int kZeroReadoutDelayMs = 50;
    static constexpr int kCalibrationRefreshDelayMs = 1500;

private:
    void reportFailure(Sender sender, const QString& error, const QByteArray& bytes);

    Data& m_data;
    Timers& m_timers;
    Notifier& m_notifier;
    Writer m_writer;
};
