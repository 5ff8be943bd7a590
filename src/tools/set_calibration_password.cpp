// Administrator tool: sets the password that unlocks the calibration screen. The new password is
// read from standard input (twice, without echo, when that is a terminal) and only its salted
// hash is written to the program's settings (a file only its owner can read, see SettingsStore).
//
//   korva-set-calibration-password          set a new password
//   korva-set-calibration-password --reset  go back to the factory password
#include "calibration_password.h"
#include "settings_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {
bool stdinIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// Turns the terminal's echo off while it lives.
class EchoOff {
public:
    EchoOff() {
#ifdef _WIN32
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        m_active = GetConsoleMode(m_handle, &m_saved) != 0 &&
                   SetConsoleMode(m_handle, m_saved & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
        m_active = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_active) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!m_active)
            return;
#ifdef _WIN32
        SetConsoleMode(m_handle, m_saved);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_active = false;
#ifdef _WIN32
    HANDLE m_handle = nullptr;
    DWORD m_saved = 0;
#else
    termios m_saved{};
#endif
};

// One line without its line end; spaces are part of the password and are kept.
bool readLine(std::string& line) {
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool readPassword(QString& password) {
    if (!stdinIsTerminal()) {
        std::string line;
        if (!readLine(line))
            return false;
        password = QString::fromStdString(line);
        return true;
    }
    std::string first;
    std::string second;
    {
        EchoOff quiet;
        std::cerr << "New calibration password: " << std::flush;
        const bool gotFirst = readLine(first);
        std::cerr << "\nRepeat it: " << std::flush;
        const bool gotSecond = gotFirst && readLine(second);
        std::cerr << '\n';
        if (!gotSecond)
            return false;
    }
    if (first != second) {
        std::cerr << "The two entries differ; nothing was changed.\n";
        return false;
    }
    password = QString::fromStdString(first);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--help")} ||
        arguments == QStringList{QStringLiteral("-h")}) {
        std::cout << "Usage: korva-set-calibration-password [--reset]\n"
                     "Reads the new calibration password from standard input and stores its\n"
                     "hash in the settings of the KORVA Laser Power Meter program.\n"
                     "--reset removes the stored hash, so the factory password applies again.\n";
        return 0;
    }

    SettingsStore store;
    if (store.inMemoryOnly()) {
        std::cerr << "The settings file " << store.filePath().toStdString()
                  << " is not a regular file; nothing was changed.\n";
        return 1;
    }
    if (arguments == QStringList{QStringLiteral("--reset")}) {
        if (!CalibrationPassword::reset(store)) {
            std::cerr << "Could not change the settings.\n";
            return 1;
        }
        std::cout << "The factory calibration password applies again.\n";
        return 0;
    }
    if (!arguments.isEmpty()) {
        std::cerr << "Unknown argument; see --help.\n";
        return 2;
    }

    QString password;
    if (!readPassword(password))
        return 1;
    if (password.isEmpty()) {
        std::cerr << "An empty password is not allowed; nothing was changed.\n";
        return 1;
    }
    if (!CalibrationPassword::save(store, password)) {
        std::cerr << "Could not write the settings.\n";
        return 1;
    }
    std::cout << "The calibration password was changed.\n";
    return 0;
}
