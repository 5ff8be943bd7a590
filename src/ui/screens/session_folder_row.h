#pragma once
#include <QWidget>
#include <functional>

class KeyValueStore;
class QLabel;
class RoundedButton;
class SessionLog;

// The settings row of the session logs: the folder they go to (elided, whole in the tooltip),
// a button to choose another one and a button that opens it in the file manager.
class SessionFolderRow final : public QWidget {
    Q_OBJECT
public:
    SessionFolderRow(SessionLog& sessionLog, KeyValueStore& store, QWidget* parent = nullptr);

    // Asks the user for a folder, starting at the current one; empty: cancelled. A file dialog
    // unless a test sets another.
    void setFolderChooser(std::function<QString(const QString&)> chooser) {
        m_chooseFolder = std::move(chooser);
    }
    // Shows a folder to the user; the desktop's file manager unless a test sets another.
    void setFolderOpener(std::function<bool(const QString&)> opener) {
        m_openFolder = std::move(opener);
    }
    // Texts in the current language.
    void retranslate();

    [[nodiscard]] QLabel* pathLabel() const { return m_path; }
    [[nodiscard]] RoundedButton* chooseButton() const { return m_choose; }
    [[nodiscard]] RoundedButton* openButton() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();
    void open();
    void showPath();

    SessionLog& m_sessionLog;
    KeyValueStore& m_store;
    QLabel* m_path;
    RoundedButton* m_choose;
    RoundedButton* m_open;
    std::function<QString(const QString&)> m_chooseFolder;
    std::function<bool(const QString&)> m_openFolder;
};
