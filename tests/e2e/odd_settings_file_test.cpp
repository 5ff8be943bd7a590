// The whole program started with something other than a regular file where its settings file
// belongs: it starts as usual, leaves the thing alone, tells the user once and keeps this run's
// settings in memory.
#include "application.h"
#include "command_helpers.h"
#include "desktop_notifier.h"
#include "key_value_store.h"
#include "l10n.h"
#include "services.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Stands in for the desktop's notification service (outside the anonymous namespace, for moc).
class NotificationInbox : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList bodies;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        bodies.append(body);
        return uint(bodies.size());
    }
    QStringList GetCapabilities() { return {}; }
};

namespace {
constexpr int kWaitMs = 10000;
const QString kInboxConnection = QStringLiteral("korva-test-notification-inbox");

struct OddThing {
    const char* name;
    // Puts the thing at `path`; `aside` is a directory for a link's target.
    bool (*make)(const QString& path, const QString& aside);
};

bool makeFifo(const QString& path, const QString&) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}
bool makeLinkToAFile(const QString& path, const QString& aside) {
    QFile target(aside + "/elsewhere.conf");
    return target.open(QIODevice::WriteOnly) && target.write("[General]\nlanguage=en\n") > 0 &&
           target.flush() && QFile::link(target.fileName(), path);
}
bool makeDirectory(const QString& path, const QString&) {
    return QDir().mkdir(path);
}

// What sits at a path, as far as leaving it untouched goes.
QString describe(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    QString text = QString::number(status.st_mode, 8);
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile target(info.symLinkTarget());
        text += " -> " + info.symLinkTarget() + ": " +
                (target.open(QIODevice::ReadOnly) ? QString::fromUtf8(target.readAll()) : "?");
    } else if (info.isDir()) {
        text +=
            " [" + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',') + ']';
    }
    return text;
}

class OddSettingsAtStart : public ::testing::TestWithParam<OddThing> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QStandardPaths::setTestModeEnabled(false);
        settingsPath = home.filePath(QStringLiteral("config/korva/laserpower.conf"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));

        // The program's notifier talks to the session bus; the inbox answers on its own
        // connection to the same bus.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, kInboxConnection);
        ASSERT_TRUE(bus.isConnected()) << "no session bus; run under dbus-run-session";
        ASSERT_TRUE(bus.registerObject(FreedesktopNotifier::kPath, &inbox,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(FreedesktopNotifier::kService));
    }
    void TearDown() override {
        QDBusConnection bus(kInboxConnection);
        bus.unregisterService(FreedesktopNotifier::kService);
        bus.unregisterObject(FreedesktopNotifier::kPath);
        QDBusConnection::disconnectFromBus(kInboxConnection);
    }
    // Every notification shown so far, in order: a last one of our own has arrived after them.
    QStringList shownSoFar(Application& app) {
        const QString sentinel = QStringLiteral("test sentinel");
        app.services().commands.showToast(sentinel);
        EXPECT_TRUE(QTest::qWaitFor([this, &sentinel] { return inbox.bodies.contains(sentinel); },
                                    kWaitMs));
        QStringList shown = inbox.bodies;
        shown.removeAll(sentinel);
        return shown;
    }

    QTemporaryDir home;
    QTemporaryDir recordings;
    QString settingsPath;
    NotificationInbox inbox;
};

TEST_P(OddSettingsAtStart, StartsAsUsualLeavesItAloneAndTellsTheUserOnce) {
    ASSERT_TRUE(GetParam().make(settingsPath, home.path()));
    const QString before = describe(settingsPath);
    {
        QElapsedTimer start;
        start.start();
        Application app(Application::Options{true, recordings.path()});
        app.show();
        EXPECT_LT(start.elapsed(), 5000);

        EXPECT_EQ(shownSoFar(app).join(u'|').toStdString(),
                  S::current().fileNotRegular().arg(settingsPath).toStdString());
        KeyValueStore& store = app.services().store;
        EXPECT_TRUE(store.write(QStringLiteral("chartColor"), QStringLiteral("Color(0xff00ff00)")));
        EXPECT_EQ(store.read(QStringLiteral("chartColor")), QStringLiteral("Color(0xff00ff00)"));
        EXPECT_EQ(describe(settingsPath), before);
    }
    EXPECT_EQ(describe(settingsPath), before);
}

INSTANTIATE_TEST_SUITE_P(Things, OddSettingsAtStart,
                         ::testing::Values(OddThing{"Fifo", makeFifo},
                                           OddThing{"LinkToAFile", makeLinkToAFile},
                                           OddThing{"Directory", makeDirectory}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

#include "odd_settings_file_test.moc"
