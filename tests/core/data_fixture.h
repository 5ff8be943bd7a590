#pragma once
// A measurement record on a temporary recording directory, an in-memory settings store and a
// manual clock, with a counting screen and a capture of the console lines.
#include "console_capture.h"
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "manual_clock.h"
#include "memory_store.h"
#include "screen_registry.h"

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

    int rebuilds = 0;
    std::uint32_t primary = 0xDEFFFFFF;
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
        Global::reset();
        ScreenRegistry::reset();
        ScreenRegistry::setTimers(&clock);
        ASSERT_TRUE(dir.isValid());
        storage = std::make_unique<DataStorage>(dir.path());
        data = std::make_unique<Data>(*storage, store, clock);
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

    void feed(const QByteArray& bytes) { data->update(bytes); }
    // One notification holding one complete line.
    void feedLine(const QByteArray& line) { data->update(line + "\r\n"); }

    [[nodiscard]] QByteArray recordingFile() const {
        QFile file(storage->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ConsoleCapture console;
    QTemporaryDir dir;
    MemoryStore store;
    ManualClock clock;
    FakeScreen screen;
    std::vector<SentCommand> sent;
    std::unique_ptr<DataStorage> storage;
    std::unique_ptr<Data> data;
};
