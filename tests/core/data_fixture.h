#pragma once
// The program on fakes (tests/support/program_on_fakes.h) for the measurement record, with a
// counting screen, the decoder's re-queries stamped with the clock and a capture of the console.
#include "console_capture.h"
#include "global.h"
#include "program_on_fakes.h"
#include "screen_registry.h"
#include "session_log.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A screen that only counts what the core asks of it.
class FakeScreen final : public ScreenState {
public:
    void outerSetState() override { ++rebuilds; }
    void showProgress(bool show) override {
        Global::isShowProgress = show;
        ++rebuilds;
    }
    [[nodiscard]] std::uint32_t primaryColor() const override { return primary; }
    void newReading() override { ++newReadings; }

    int rebuilds = 0;
    int newReadings = 0;
    std::uint32_t primary = 0xDEFFFFFF;
};

// The notes the run's record hears.
struct NoteWatch final : ReadingSubscriber {
    void onReading(const Reading&) override {}
    void onRunNote(const RunNote& note) override {
        notes << QString::fromLatin1(note.key) + QStringLiteral(": ") + note.value;
    }
    QStringList notes;
};

// A command handed to the delayed sender, stamped with the manual clock's time when it went out.
struct SentCommand {
    qint64 at;
    QString text;
    friend bool operator==(const SentCommand&, const SentCommand&) = default;
};

inline void PrintTo(const SentCommand& c, std::ostream* os) {
    *os << c.text.toStdString() << "@" << c.at << "ms";
}

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Behaves like the link's sendStringDelay: the command leaves when its timer fires.
        data->setDelayedSender([this](const QString& text, int milliseconds) {
            clock.singleShot(milliseconds, [this, text] { sent.push_back({clock.now(), text}); });
        });
    }
    void TearDown() override {
        ScreenRegistry::reset();
        Global::reset();
    }

    // Makes `screen` the live screen of `index` and shows that page.
    FakeScreen& showScreen(int index = HomePageIndex) {
        ScreenRegistry::registerScreen(index, &screen);
        Global::currentPageIndex = index;
        return screen;
    }

    // Lets the screen frame that a rebuild opened end, with what was asked within it.
    void endFrame() { clock.advance(kScreenFrameMilliseconds); }

    void feed(const QByteArray& bytes) { data->update(bytes); }
    // One notification holding one complete line.
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }

    [[nodiscard]] QByteArray recordingFile() const {
        QFile file(storage->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ConsoleCapture console;
    FakeScreen screen;
    std::vector<SentCommand> sent;
    ProgramOnFakes program;
    // Short names for the parts the tests use most.
    QTemporaryDir& dir = program.dir;
    MemoryStore& store = program.store;
    ManualClock& clock = program.clock;
    DataStorage*& storage = program.storage;
    Data*& data = program.data;
};

// The record handing its readings to the program's session log in the folder "sessions", run by
// run.
class SessionDataFixture : public DataFixture {
protected:
    // The session files' contents, oldest first.
    [[nodiscard]] QList<QByteArray> runs() const {
        QList<QByteArray> result;
        const QDir folder(dir.filePath(QStringLiteral("sessions")));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            result << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return result;
    }
    SessionLog*& sessions = program.sessionLog;
};
