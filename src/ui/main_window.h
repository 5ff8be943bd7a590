#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class MessageBar;
class QMimeData;
class QVariantAnimation;
class ScreenFrame;
class Timers;
class UserFiles;
class UserMessages;

// The program's single window. It shows one main screen at a time: a page change builds the new
// screen, fades it in over 200 ms on top of the old one and then removes the old one. Pages such
// as the colour selection open on top of the showing screen, which stays alive (hidden) beneath.
// The fade ends through the screen registry's timers (at once when there are none).
class MainWindow : public QWidget {
    Q_OBJECT
public:
    using ScreenFactory = std::function<ScreenFrame*(int pageIndex, QWidget* parent)>;

    static constexpr int kPageFadeMs = 200;

    // `files` reads the session logs dropped on the window; it must outlive the window.
    MainWindow(ScreenFactory factory, UserFiles& files, QWidget* parent = nullptr);

    // Replaces the showing screen by a new screen of page `index` (a PageIndex).
    void showPage(int index);
    // Opens `page` on top of the showing screen, with the focus on its first control; it closes
    // with closeTopPage(), which gives the focus back to the control that had it before.
    void pushPage(QWidget* page);
    void closeTopPage();

    // Shows every message the program gives the user at the foot of the window, over whatever
    // page shows, whether or not the desktop shows it too; `messages` must outlive the window.
    void attachMessages(UserMessages& messages, Timers& timers);
    [[nodiscard]] MessageBar* messageBar() const { return m_messageBar; }
    // A message of another source (such as a meter added to the first) in the same bar.
    void tell(const QString& text);

    [[nodiscard]] ScreenFrame* currentScreen() const { return m_current; }
    [[nodiscard]] QWidget* topPage() const { return m_top; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A session log (.csv) dropped on the window opens in a replay window of its own.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startFade(ScreenFrame* incoming);
    // The showing screen at full opacity, the animation stopped.
    void settleIncoming();
    void endFade(quint64 fade);
    // The message bar stays above the pages and their navigation bar.
    void keepMessageBarOnTop();
    // The local .csv files among dropped URLs.
    [[nodiscard]] static QStringList droppedSessionLogs(const QMimeData* mime);
    // The first control of `page` in Tab order, or the page itself.
    [[nodiscard]] static QWidget* firstControlOf(QWidget* page);

    ScreenFactory m_factory;
    UserFiles& m_files;
    ScreenFrame* m_current = nullptr;
    ScreenFrame* m_outgoing = nullptr;
    QWidget* m_top = nullptr;
    MessageBar* m_messageBar = nullptr;
    QPointer<QWidget> m_focusBeforeTop;
    QPointer<QVariantAnimation> m_fade;
    // Each page change owns its fade's end; a later change has finished it already.
    quint64 m_fadeGeneration = 0;
};
