// The freedesktop notifier against a notification service of our own on a private bus.
#include "command_helpers.h"
#include "desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {
// Runs the notifier against a dbus-daemon started for each fixture test, with a stub service
// recording what reaches it. The notifier and the stub use two separate connections, and the stub
// lives in the test's own thread, so a notification arrives only while a wait runs the event loop.
// Warnings are collected by a message handler installed for the length of a test. A fixture test
// that wants an answer calls startService() before it registers or shows; the others check what
// happens when nobody owns the service name. The document and icon tests at the end need no bus.
constexpr int kWaitMs = 5000;

// A private bus that activates nothing, so no real notification daemon can answer.
const char* const kBusConfig = "<!DOCTYPE busconfig PUBLIC\n"
                               " \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:dir=%1</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";

struct Delivered {
    QString appName;
    QString appIcon;
    QString summary;
    QString body;
    int expireTimeout = 0;
};

} // namespace

// Stands in for the desktop's notification daemon (outside the anonymous namespace, for moc).
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // In order of arrival. The slot fills it in the test's thread, so it needs no lock, and it
    // changes only while the event loop runs.
    std::vector<Delivered> delivered;
    QStringList capabilities;

public slots:
    // Qt derives the D-Bus signature from the parameter types, so the unnamed ones must stay
    // although nothing reads them: with one missing, the notifier's call would no longer match
    // this slot.
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int expireTimeout) {
        delivered.push_back({appName, appIcon, summary, body, expireTimeout});
        // Taken after the push, so the first id is 1 and the second 2; 0 is not a valid
        // notification id.
        return uint(delivered.size());
    }
    QStringList GetCapabilities() { return capabilities; }
};

namespace {

// Console lines of the notifier, as the user would see them.
std::mutex g_logMutex;
// Guarded by g_logMutex, since Qt calls a message handler in whichever thread logs.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The view makes this a comparison of text; two bare char pointers would compare addresses.
    if (context.category && QByteArrayView(context.category) == "korva.notify" &&
        type == QtWarningMsg) {
        const std::lock_guard lock(g_logMutex);
        g_log.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QStringList loggedWarnings() {
    const std::lock_guard lock(g_logMutex);
    return g_log;
}

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(kBusConfig).arg(m_dir.path()).toUtf8());
        config.close();

        // --nofork keeps the daemon our direct child, which TearDown stops through m_daemon;
        // --print-address makes it write the address it listens on to its standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(kWaitMs)) << "dbus-daemon is missing";
        ASSERT_TRUE(m_daemon.waitForReadyRead(kWaitMs));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());

        // Qt keeps connections under their names for the whole process, and connectToBus() with a
        // known name returns the old connection. The number gives each test names of its own,
        // ending in 1, then 2.
        static int count = 0;
        ++count;
        m_clientName = QStringLiteral("korva-notifier-client-%1").arg(count);
        m_serviceName = QStringLiteral("korva-notifier-service-%1").arg(count);
        {
            const std::lock_guard lock(g_logMutex);
            g_log.clear();
        }
        g_previousHandler = qInstallMessageHandler(captureLog);
    }

    void TearDown() override {
        qInstallMessageHandler(g_previousHandler);
        // The notifier goes first, then the connections, and the daemon last, so nothing loses its
        // bus while still in use.
        m_notifier.reset();
        QDBusConnection::disconnectFromBus(m_clientName);
        QDBusConnection::disconnectFromBus(m_serviceName);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(kWaitMs)) {
                m_daemon.kill();
                m_daemon.waitForFinished(kWaitMs);
            }
        }
    }

    // Puts our notification service on the bus.
    void startService(const QStringList& capabilities = {}) {
        // Set before the service name is taken, so the first GetCapabilities call already gets the
        // right list.
        m_service.capabilities = capabilities;
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_serviceName);
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        // The object comes before the name: once the name is owned, calls can arrive and must find
        // something at the path.
        ASSERT_TRUE(bus.registerObject(FreedesktopNotifier::kPath, &m_service,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(FreedesktopNotifier::kService));
    }

    FreedesktopNotifier& notifier(const QString& icon = {}) {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_clientName);
        // An ASSERT returns without a value and so works only in void functions; here a failed
        // connection is recorded and the test goes on.
        EXPECT_TRUE(bus.isConnected());
        m_notifier = std::make_unique<FreedesktopNotifier>(icon, bus);
        return *m_notifier;
    }

    // Registers and waits for the answer.
    bool registered(FreedesktopNotifier& notifier) {
        // Empty means no answer yet, which a plain bool could not tell from an answer of no.
        std::optional<bool> answer;
        notifier.registerApplication([&answer](bool available) { answer = available; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
        return answer.value_or(false);
    }

    bool waitForDelivery(std::size_t count = 1) {
        return QTest::qWaitFor([&] { return m_service.delivered.size() >= count; }, kWaitMs);
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_clientName;
    QString m_serviceName;
    FakeNotificationService m_service;
    std::unique_ptr<FreedesktopNotifier> m_notifier;
};

TEST_F(NotifierTest, DeliversTheAppNameAndTheMessage) {
    startService();
    FreedesktopNotifier& shown = notifier(m_dir.filePath(QStringLiteral("korva.png")));
    ASSERT_TRUE(registered(shown));

    shown.show(Commands::toastDocument(QStringLiteral("Bluetooth connected!")));
    ASSERT_TRUE(waitForDelivery());
    const Delivered& got = m_service.delivered.front();
    EXPECT_EQ(got.appName, QStringLiteral("KORVA Laser Power Meter"));
    EXPECT_EQ(got.body, QStringLiteral("Bluetooth connected!"));
    EXPECT_EQ(got.summary, QStringLiteral("KORVA Laser Power Meter"));
    EXPECT_EQ(got.appIcon, QStringLiteral("file://") + m_dir.filePath(QStringLiteral("korva.png")));
    EXPECT_EQ(got.expireTimeout, -1);
    EXPECT_TRUE(loggedWarnings().isEmpty()) << loggedWarnings().join(u'\n').toStdString();
}

struct MarkupCase {
    const char* name;
    QStringList capabilities;
    const char* body; // as the service receives it
};

class NotifierMarkup : public NotifierTest, public ::testing::WithParamInterface<MarkupCase> {};

// A service that offers body-markup would take a less-than sign for the start of a tag, so it must
// receive the entity; a service with a plain body would show the entity literally and must receive
// the sign itself. The Chinese text stays the same in both.
TEST_P(NotifierMarkup, MessageArrivesUnescapedOrEscapedForMarkup) {
    startService(GetParam().capabilities);
    FreedesktopNotifier& shown = notifier();
    ASSERT_TRUE(registered(shown));
    shown.show(Commands::toastDocument(QStringLiteral("a < b & c > \"d\" 订阅特征值失败！")));
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(m_service.delivered.front().body, QString::fromUtf8(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(
    Notifier, NotifierMarkup,
    ::testing::Values(
        MarkupCase{"PlainBody", {QStringLiteral("body")}, "a < b & c > \"d\" 订阅特征值失败！"},
        MarkupCase{"MarkupBody",
                   {QStringLiteral("body"), QStringLiteral("body-markup")},
                   "a &lt; b &amp; c &gt; &quot;d&quot; 订阅特征值失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotifierTest, ShowsWithoutWaitingForRegistration) {
    startService();
    FreedesktopNotifier& shown = notifier();
    shown.show(Commands::toastDocument(QStringLiteral("Device not found!")));
    // The stub runs in this thread, so anything delivered by now would mean that show() ran an
    // event loop itself.
    EXPECT_TRUE(m_service.delivered.empty()) << "delivered inside the call";
    ASSERT_TRUE(waitForDelivery());
    EXPECT_EQ(m_service.delivered.front().body, QStringLiteral("Device not found!"));
}

TEST_F(NotifierTest, MissingServiceOnlyLogsWhyWithoutBlocking) {
    // Nobody owns the service name and this bus can start no service, so the daemon answers the
    // call with an error.
    FreedesktopNotifier& shown = notifier();
    QElapsedTimer clock;
    clock.start();
    shown.show(Commands::toastDocument(QStringLiteral("Bluetooth disconnected!")));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(loggedWarnings().isEmpty()) << "the answer was awaited inside show()";

    ASSERT_TRUE(QTest::qWaitFor([] { return !loggedWarnings().isEmpty(); }, kWaitMs));
    const QStringList lines = loggedWarnings();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("显示通知失败: ")));
    EXPECT_GT(lines.front().size(), QStringLiteral("显示通知失败: ").size());
}

TEST_F(NotifierTest, RegistrationWithoutServiceSaysNoAndLaterNotificationsAreDroppedQuietly) {
    FreedesktopNotifier& shown = notifier();
    EXPECT_FALSE(registered(shown));
    EXPECT_EQ(loggedWarnings().size(), 1);

    shown.show(Commands::toastDocument(QStringLiteral("Bluetooth connected!")));
    // A second round trip on the same connection: anything show() sent has been answered by then.
    EXPECT_FALSE(registered(shown));
    const QStringList lines = loggedWarnings();
    // One warning for each of the two registrations; show() in between added none.
    EXPECT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("显示通知失败")));
}

TEST_F(NotifierTest, ADocumentWithoutMessageIsReportedAndNotSent) {
    startService();
    FreedesktopNotifier& shown = notifier();
    // Well-formed, but with one text where the title and the message make two; the next document
    // breaks off with its tags still open.
    shown.show(QStringLiteral("<toast><visual><binding><text>only one</text></binding></visual>"
                              "</toast>"));
    shown.show(QStringLiteral("<toast><text>broken"));
    // Read without waiting, so both warnings have to be logged inside show().
    EXPECT_EQ(loggedWarnings().size(), 2);
    // Notifications arrive in order: once this one is in, the broken ones would have been too.
    shown.show(Commands::toastDocument(QStringLiteral("after")));
    ASSERT_TRUE(waitForDelivery());
    ASSERT_EQ(m_service.delivered.size(), 1u);
    EXPECT_EQ(m_service.delivered.front().body, QStringLiteral("after"));
}

TEST(NotifierDocument, ReadsBothTextsOfTheToastDocument) {
    const auto texts =
        FreedesktopNotifier::parseDocument(Commands::toastDocument(QStringLiteral("x <y> & 'z'")));
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->title, QString());
    EXPECT_EQ(texts->message, QStringLiteral("x <y> & 'z'"));
}

TEST(NotifierIcon, EmbeddedIconIsCopiedWhereTheDaemonCanReadIt) {
    QString resource;
    for (QDirIterator it(QStringLiteral(":/i18n"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        resource = it.next();
    ASSERT_FALSE(resource.isEmpty()) << "the test needs some embedded file";
    QTemporaryDir cache;
    // qgetenv() gives an empty array for an unset variable too, so this flag decides between
    // restoring and unsetting.
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

    // A connection name that was never opened gives an unconnected QDBusConnection, enough here
    // because only the icon handling is tested.
    const FreedesktopNotifier notifier(resource,
                                       QDBusConnection(QStringLiteral("korva-no-such-bus")));
    const FreedesktopNotifier again(resource, QDBusConnection(QStringLiteral("korva-no-such-bus")));
    // Restored before the first ASSERT below, because a failing one leaves the test at once and
    // later tests would keep the cache path.
    if (hadCache)
        qputenv("XDG_CACHE_HOME", savedCache);
    else
        qunsetenv("XDG_CACHE_HOME");

    const QUrl url(notifier.appIcon());
    ASSERT_TRUE(url.isLocalFile()) << notifier.appIcon().toStdString();
    EXPECT_TRUE(url.toLocalFile().startsWith(cache.path()));
    QFile copy(url.toLocalFile()), original(resource);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    // The second notifier was built with the copy already in place and must end at the same path.
    EXPECT_EQ(again.appIcon(), notifier.appIcon());
}

TEST(NotifierIcon, ThemedIconNamesPassUnchanged) {
    const FreedesktopNotifier notifier(QStringLiteral("korva-laserpower"),
                                       QDBusConnection(QStringLiteral("korva-no-such-bus")));
    EXPECT_EQ(notifier.appIcon(), QStringLiteral("korva-laserpower"));
}
} // namespace

#include "desktop_notifier_test.moc"
