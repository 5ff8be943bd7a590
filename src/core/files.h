#pragma once
#include <QString>
#include <functional>
#include <memory>

class QFile;
class RecordingHealth;

// The recording file "pointData.txt" in the application data directory: every accepted power
// payload, each followed by ",", appended in blocks of ten. The file restarts at program start,
// after each connection and on Clear.
class DataStorage {
public:
    // `directory` empty: the platform's application data directory. Without `keepsFile` (the
    // meters added to the first) there is no file: restarts and writes do nothing.
    explicit DataStorage(QString directory = {}, bool keepsFile = true);
    ~DataStorage();
    DataStorage(const DataStorage&) = delete;
    DataStorage& operator=(const DataStorage&) = delete;

    // Restarts the file: an existing file is replaced by the header line "Duration:100" CR LF,
    // a missing one is created empty. Values not yet written belong to the discarded run.
    void createPointDataFile();
    // Appends text. A block that cannot be written is kept and written in front of the next
    // one (up to kMaxPendingBytes; beyond that the oldest kept text is dropped with a console
    // line). Returns whether everything kept so far reached the file.
    bool writeFile(const QString& text);

    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] qsizetype pendingBytes() const { return m_pending.size(); }
    static constexpr qsizetype kMaxPendingBytes = 1024 * 1024;

    // Where failing writes and odd files at the path are reported (optional).
    void setHealth(RecordingHealth* health) { m_health = health; }
    // How much of an old file the restart shows on the console.
    static constexpr qint64 kConsoleHeadBytes = 4096;

    // Called at every restart, so the owner of the value cache can discard the old run's values.
    void setRestartListener(std::function<void()> listener) {
        m_restartListener = std::move(listener);
    }

private:
    // The recording file, opened (again) when needed; false with a console line when it cannot be.
    bool openForAppending();
    [[nodiscard]] bool openFileIsLinked() const;
    void logOldContent();
    void reportWrite(bool ok);
    // True the first time a write fails since the last one that worked: the console hears of
    // a failure once, not at every block.
    [[nodiscard]] bool firstFailure();
    void reportNotRegular();

    QString m_directory;
    bool m_keepsFile = true;
    std::unique_ptr<QFile> m_file;
    QString m_filePath;
    QByteArray m_pending;
    std::function<void()> m_restartListener;
    RecordingHealth* m_health = nullptr;
    // Said once until the path holds a regular file again.
    bool m_notRegularSaid = false;
    bool m_failureSaid = false;
    qint64 m_droppedBytes = 0; // dropped since the file last worked
};
