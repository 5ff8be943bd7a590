/*
 * Lets one program own a data directory: a lock file decides who is first, and a local socket
 * carries requests from later starts. claim() comes first; the winner goes on to listen(), after
 * which the event loop drives acceptConnections() and readRequest(), which answer a request and
 * emit a signal. A start that lost calls askRunningProgramToShow() instead, which blocks on its
 * own socket and returns an exit status. requestFor() and fileOfRequest() are the two ends of one
 * line format and must change together.
 */
#include "single_instance.h"
#include "qt_timers.h"
#include "safe_file.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "korva.app.instance")

namespace {
const QByteArray kShow(SingleInstance::kShowRequest);
const QByteArray kOpen(SingleInstance::kOpenRequest);
const QByteArray kAnswer(SingleInstance::kShownAnswer);
const QByteArray kRefused(SingleInstance::kRefusedAnswer);
constexpr qsizetype kMaxAnswerBytes = 64;
constexpr int kConnectRetryMs = 50;

// The directory as the file system knows it, so that two spellings of one directory share
// one socket.
QString canonicalDirectory(const QString& directory) {
    // canonicalFilePath() is empty for a directory that does not exist; the cleaned absolute path
    // then stands in, with symbolic links left unresolved.
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(directory).absolutePath()) : canonical;
}

// Connects while the deadline allows: the running program takes the lock a moment before it
// listens, so a start racing it may find no socket yet.
bool connectWithin(QLocalSocket& socket, const QString& path, const QDeadlineTimer& deadline) {
    while (!deadline.hasExpired()) {
        socket.connectToServer(path);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            return true;
        socket.abort();
        QThread::msleep(kConnectRetryMs);
    }
    return false;
}

enum class Answer { Shown, Refused, None };

// Collects the answer piece by piece, since a line may arrive split: "sho" and then "wn\n" take
// two rounds. connectWithin() has already used part of the same deadline, so after 1000 ms of
// connecting about 2000 ms are left here. A timeout, an early close without a full answer or an
// unknown text ends as None.
Answer exchangeWithin(QLocalSocket& socket, const QByteArray& request,
                      const QDeadlineTimer& deadline) {
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Answer::None;
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < kMaxAnswerBytes) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break; // a refusal may come just before the connection closes: read what came
        answer += socket.read(kMaxAnswerBytes - answer.size());
    }
    if (answer == kAnswer)
        return Answer::Shown;
    return answer == kRefused ? Answer::Refused : Answer::None;
}
} // namespace

// m_lock takes its path from m_directory because dataDirectory is already moved from; this relies
// on m_directory being declared before m_lock.
SingleInstance::SingleInstance(QString dataDirectory, QObject* parent)
    : QObject(parent), m_directory(std::move(dataDirectory)), m_lock(lockPath(m_directory)),
      m_timers(std::make_unique<QtTimers>(this)) {
    // A lock is stale only when its process is gone: a program running for days keeps it.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath(const QString& dataDirectory) {
    return dataDirectory + QStringLiteral("/korva-laserpower.lock");
}

QString SingleInstance::socketPath(const QString& dataDirectory) {
    // 16 hex digits of the hash (64 bits) keep the name at 33 characters however long the
    // directory is, as socket paths have a small system limit.
    const QByteArray digest = QCryptographicHash::hash(canonicalDirectory(dataDirectory).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16);
    const QString name = QStringLiteral("korva-laserpower-") + QString::fromLatin1(digest);
#ifdef Q_OS_WIN
    return name; // a named pipe; UserAccessOption keeps it to this user
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + name;
#endif
}

SingleInstance::Claim SingleInstance::claim() {
    if (m_directory.isEmpty() || !safe_file::makeOwnerOnlyPath(m_directory)) {
        qCWarning(lcInstance) << "no usable data directory" << m_directory
                              << "- running without the one-program guard";
        return Claim::Unguarded;
    }
    qint64 formerPid = 0;
    QString formerHost;
    QString formerName;
    // Read before tryLock(), which replaces a stale lock's contents with this process's own.
    const bool leftBehind = m_lock.getLockInfo(&formerPid, &formerHost, &formerName);
    // tryLock removes a lock whose process is gone and takes it at once.
    if (m_lock.tryLock(0)) {
        // It names this process and machine: for its owner only, whatever the umask.
        QFile::setPermissions(m_lock.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        if (leftBehind)
            qCInfo(lcInstance) << "took over the lock" << m_lock.fileName() << "of process"
                               << formerPid << "which is gone";
        // A failure to listen is only logged: the lock alone still makes this start the first.
        listen();
        return Claim::First;
    }
    // Only this error means that another program holds the lock; others, such as a missing write
    // permission, say nothing about one.
    if (m_lock.error() == QLockFile::LockFailedError)
        return Claim::AnotherRuns;
    qCWarning(lcInstance) << "could not make the lock" << m_lock.fileName()
                          << "- running without the one-program guard (error" << m_lock.error()
                          << ")";
    return Claim::Unguarded;
}

void SingleInstance::listen() {
    const QString path = socketPath(m_directory);
    if (path.isEmpty()) {
        qCWarning(lcInstance) << "no runtime directory: later starts cannot reach this program";
        return;
    }
    // Only the lock holder gets here, so a socket at the path was left by a program that is gone.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxConnections);
    if (!m_server->listen(path)) {
        qCWarning(lcInstance) << "cannot listen on" << path << ":" << m_server->errorString()
                              << "- later starts cannot reach this program";
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    qCInfo(lcInstance) << "listening for later starts on" << path;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections) {
            qCWarning(lcInstance) << "too many connections on the program's socket; one dropped";
            // Dropped before it is counted, so the destroyed handler below never lowers the count
            // for it.
            drop(socket);
            continue;
        }
        ++m_connections;
        // Qt stops reading from the system once this much is buffered.
        socket->setReadBufferSize(kMaxRequestBytes);
        // Counts until the socket object is gone, whichever way it ends: answered, refused, timed
        // out or closed by the other side.
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A connection that does not send its request in time is dropped.
        m_timers->singleShot(kAnswerLimitMs, [socket = QPointer<QLocalSocket>(socket)] {
            if (socket)
                drop(socket);
        });
        // The request may have arrived before readyRead was connected, and then no signal would
        // announce it.
        readRequest(socket);
    }
}

QByteArray SingleInstance::requestFor(const QString& openFile) {
    if (openFile.isEmpty())
        return kShow;
    // Percent-encoding turns a newline in the path into %0A, so the line cannot end early; "/tmp/a
    // b" becomes "%2Ftmp%2Fa%20b".
    return kOpen + openFile.toUtf8().toPercentEncoding() + '\n';
}

std::optional<QString> SingleInstance::fileOfRequest(const QByteArray& line) {
    if (line == kShow)
        return QString();
    if (!line.startsWith(kOpen) || !line.endsWith('\n'))
        return std::nullopt;
    // For "/a" the line is 27 bytes: 22 of prefix, "%2Fa" and the newline, so mid(22, 4) leaves
    // just the encoded path.
    const QByteArray encoded = line.mid(kOpen.size(), line.size() - kOpen.size() - 1);
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    // An empty path must not pass, as readRequest() takes an empty result for a plain show. A
    // relative one would depend on this program's working directory, not the sender's.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return std::nullopt;
    return path;
}

void SingleInstance::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // The buffer is full without a newline, and Qt reads no more into it, so the line could
        // never complete.
        if (socket->bytesAvailable() >= kMaxRequestBytes) {
            qCWarning(lcInstance) << "refused an overlong message on the program's socket";
            refuse(socket);
        }
        return;
    }
    const std::optional<QString> file = fileOfRequest(socket->readLine(kMaxRequestBytes + 1));
    if (!file) {
        qCWarning(lcInstance) << "refused an unknown message on the program's socket";
        refuse(socket);
        return;
    }
    QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr); // one request each
    // Answered before the signal is emitted: "shown" means the request was accepted, not that the
    // window is already up.
    socket->write(kAnswer);
    socket->disconnectFromServer(); // after the answer is written
    if (file->isEmpty()) {
        qCInfo(lcInstance) << "a later start asked to show the window";
        emit showRequested();
    } else {
        qCInfo(lcInstance) << "a later start asked to open" << *file;
        emit openRequested(*file);
    }
}

void SingleInstance::refuse(QLocalSocket* socket) {
    // The later start says so instead of claiming there was no answer.
    QObject::disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // Unlike drop(), this lets the answer leave first; the disconnected handler set in
    // acceptConnections() then deletes the socket.
    socket->write(kRefused);
    socket->disconnectFromServer(); // after the answer is written
}

void SingleInstance::drop(QLocalSocket* socket) {
    socket->abort();
    // Needed for a socket over the connection limit, which has no disconnected handler to delete
    // it; for the others a second deleteLater() is harmless.
    socket->deleteLater();
}

int SingleInstance::askRunningProgramToShow(const QString& openFile) {
    const QString path = socketPath(m_directory);
    const QDeadlineTimer deadline(kAnswerLimitMs);
    QLocalSocket socket;
    // Made absolute here because the running program may have another working directory, and
    // fileOfRequest() refuses relative paths.
    const QString absoluteFile =
        openFile.isEmpty() ? QString() : QFileInfo(openFile).absoluteFilePath();
    const QByteArray request = requestFor(absoluteFile);
    // The 22-byte prefix and the newline leave 16361 bytes for the encoded path. A three-byte
    // UTF-8 character takes nine of them, so about 1800 such characters fit.
    if (request.size() > kMaxRequestBytes) {
        qCCritical(lcInstance).noquote()
            << QStringLiteral("the program is already running, and the path given with --open "
                              "is too long to hand over to it (%1 bytes; at most %2)")
                   .arg(request.size())
                   .arg(kMaxRequestBytes);
        return kExitRefused;
    }
    const Answer answer = path.isEmpty() || !connectWithin(socket, path, deadline)
                              ? Answer::None
                              : exchangeWithin(socket, request, deadline);
    if (answer == Answer::Refused) {
        qCCritical(lcInstance) << "the running program refused the request of this start";
        return kExitRefused;
    }
    if (answer == Answer::None) {
        qCWarning(lcInstance) << "another program holds" << m_lock.fileName()
                              << "but did not answer on" << path << "within" << kAnswerLimitMs
                              << "ms; this start ends without touching any file";
        return kExitOtherSilent;
    }
    if (absoluteFile.isEmpty())
        qCInfo(lcInstance) << "the program is already running; asked it to show its window";
    else
        qCInfo(lcInstance) << "the program is already running; asked it to open" << absoluteFile;
    return kExitShownOther;
}
