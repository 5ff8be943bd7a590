#include "measurement_aids.h"

#include "ble_manage.h"
#include "global.h"
#include "main_window.h"
#include "screen_registry.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartup, "korva.app.startup")

namespace measurement {
namespace {
// Watches the whole application until the first widget of the window paints, then goes away.
class FirstFrameProbe final : public QObject {
public:
    FirstFrameProbe(QWidget& window, const QElapsedTimer& sinceStart)
        : QObject(&window), m_window(window), m_sinceStart(sinceStart) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &m_window) {
            qCInfo(lcStartup) << "first frame painted after" << m_sinceStart.elapsed() << "ms";
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
    QElapsedTimer m_sinceStart;
};
} // namespace

void startConnected(MainWindow& window, BleManager& bleManager, int screen) {
    bleManager.autoConnectBle();
    // As a tap on the navigation bar does: the screen showing is the one the data refreshes.
    Global::currentPageIndex = screen;
    window.showPage(screen);
}

void reportFirstFrame(MainWindow& window, const QElapsedTimer& sinceStart) {
    qApp->installEventFilter(new FirstFrameProbe(window, sinceStart));
}

} // namespace measurement
