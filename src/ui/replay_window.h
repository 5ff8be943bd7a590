#pragma once
#include "session_log_reader.h"

#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class ChartExplorer;
class ChartExportBar;
class QLabel;
class QProgressBar;
class QPushButton;
class UserFiles;

// A window of its own for one saved session log, so the live chart goes on in the main window.
// The file is read on a worker thread behind a progress bar and a Cancel button (which closes
// the window); then the whole run is shown in a ChartExplorer with its export buttons, the
// statistics of the rows in view, and the meter and start time from the file's '#' lines. A
// file with bad rows names the first one and shows the good rows; a file that is not a session
// log shows only the message.
class ReplayWindow : public QWidget {
    Q_OBJECT
public:
    // A new window for `path`, shown and deleted when closed.
    static ReplayWindow* open(const QString& path, UserFiles& files);

    // `files` reads the session log (on a worker thread) and asks where exports go; it must
    // outlive the window.
    ReplayWindow(const QString& path, UserFiles& files, QWidget* parent = nullptr);
    // Stops the reading and waits for the worker.
    ~ReplayWindow() override;

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    // The loaded file; nullptr while loading.
    [[nodiscard]] const LoadedSession* session() const { return m_session.get(); }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel* message() const { return m_message; }
    [[nodiscard]] QLabel* meterLine() const { return m_meter; }
    [[nodiscard]] QLabel* spanLine() const { return m_span; }
    [[nodiscard]] ChartExplorer* explorer() const { return m_explorer; }
    [[nodiscard]] ChartExportBar* exportBar() const { return m_exportBar; }

signals:
    // The file has been read and its window filled (or its message shown).
    void loaded();

protected:
    // A language switch (QEvent::LanguageChange) shows every text in the new language.
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    [[nodiscard]] QString problemText() const;
    void showMeterLine();
    void startLoading();
    void showLoaded(std::shared_ptr<LoadedSession> session);
    void showProblem();
    void showSession();
    void showSpanStatistics();

    QString m_path;
    UserFiles& m_files;
    std::shared_ptr<std::atomic_bool> m_cancelFlag = std::make_shared<std::atomic_bool>(false);
    // The reading runs on a thread of its own: a busy shared pool never holds a window up.
    std::unique_ptr<QThread> m_worker;
    bool m_loading = false;
    std::unique_ptr<LoadedSession> m_session;
    QLabel* m_meter;
    QLabel* m_message;
    QWidget* m_loadingRow;
    QLabel* m_loadingLabel;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    ChartExplorer* m_explorer;
    QLabel* m_span;
    ChartExportBar* m_exportBar;
};
