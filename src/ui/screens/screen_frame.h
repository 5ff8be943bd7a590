#pragma once
#include "screen_registry.h"
#include "services.h"

#include <QWidget>

class ConnectButton;
class MeterStrip;
class NavigationBar;
class QVBoxLayout;
class QWidget;
class RangeButtons;

// The frame every main screen shares: a title bar, the strip of meters under it (while the
// program reads several), the screen's body, the floating connect
// button at the top right over the title bar's lower edge, the range buttons (on the measuring
// screens) and the bottom navigation bar. While it exists the screen is registered as the live
// instance of its page, so background code can rebuild it.
class ScreenFrame : public QWidget, public ScreenState {
    Q_OBJECT
public:
    ScreenFrame(int pageIndex, bool withRangeButtons, const Services& services,
                QWidget* parent = nullptr);
    ~ScreenFrame() override;

    // Registers the screen as its page's live instance and builds it from the shared values.
    // Each screen calls it at the end of its constructor, once its own widgets exist.
    void attach();

    // ScreenState: a rebuild re-reads every shared value.
    void outerSetState() override;
    void showProgress(bool show) override;
    [[nodiscard]] std::uint32_t primaryColor() const override;

    // The navigation bar's page change: every index but this screen's own asks the window to
    // replace this screen.
    void naviGoto(int index);

    [[nodiscard]] int pageIndex() const { return m_pageIndex; }
    [[nodiscard]] ConnectButton* connectButton() const { return m_connectButton; }
    [[nodiscard]] NavigationBar* navigationBar() const { return m_navigationBar; }
    [[nodiscard]] RangeButtons* rangeButtons() const { return m_rangeButtons; }
    [[nodiscard]] MeterStrip* meterStrip() const { return m_meterStrip; }

signals:
    void navigateRequested(int index);

protected:
    // The services the screen was built with.
    [[nodiscard]] const Services& services() const { return m_services; }
    // What the screen shows in its title bar and body.
    [[nodiscard]] QVBoxLayout* titleLayout() const { return m_titleLayout; }
    [[nodiscard]] QVBoxLayout* bodyLayout() const { return m_bodyLayout; }
    [[nodiscard]] QWidget* body() const { return m_body; }
    // A title bar of the logo (22 high) followed by `title`.
    void setLogoTitle(QWidget* title);
    // The keyboard's Tab order follows the screen: the connect button, the meter strip's chips,
    // then `bodyControls` (top to bottom, left to right), the range buttons and the navigation
    // bar. Every screen calls it once, with every control of its body that takes the focus.
    void setBodyFocusOrder(const QList<QWidget*>& bodyControls);
    // Refreshes the screen's own widgets from the shared values.
    virtual void rebuild() = 0;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeConnectButton();
    void applyFocusOrder();
    Services m_services;
    int m_pageIndex;
    QWidget* m_titleBar;
    QVBoxLayout* m_titleLayout;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    ConnectButton* m_connectButton;
    MeterStrip* m_meterStrip;
    RangeButtons* m_rangeButtons = nullptr;
    NavigationBar* m_navigationBar;
    QList<QWidget*> m_bodyFocusOrder;
};

// The live screen of a page as its own class, or nullptr (the screens' currentInstance).
template <typename Screen> [[nodiscard]] Screen* liveScreen(int pageIndex) {
    return dynamic_cast<Screen*>(ScreenRegistry::currentInstance(pageIndex));
}
