#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's mosquitto broker on a free port of 127.0.0.1, anonymous, for one test. It can be
// stopped and started again on the same port (a broker that went away and came back).
class TestBroker {
public:
    TestBroker();
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    [[nodiscard]] static bool available();
    // True once the broker accepts connections (within 5 s).
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] quint16 port() const { return m_port; }
    // A free port with nothing listening on it.
    [[nodiscard]] static quint16 freePort();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
