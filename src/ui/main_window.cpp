#include "main_window.h"
#include "screen_frame.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>

MainWindow::MainWindow(ScreenFactory factory, QWidget* parent)
    : QWidget(parent), m_factory(std::move(factory)) {
    setWindowTitle(QStringLiteral("KORVA Laser Power Meter"));
}

void MainWindow::showPage(int index) {
    ScreenFrame* incoming = m_factory(index, this);
    if (!incoming)
        return;
    connect(incoming, &ScreenFrame::navigateRequested, this, &MainWindow::showPage);
    incoming->setGeometry(rect());

    // A change during a running fade finishes the earlier one at once.
    delete m_outgoing;
    m_outgoing = m_current;
    m_current = incoming;

    if (!m_outgoing) {
        incoming->show();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(incoming);
    effect->setOpacity(0.0);
    incoming->setGraphicsEffect(effect);
    incoming->show();
    incoming->raise();

    auto* fade = new QVariantAnimation(incoming);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(200);
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    QPointer<ScreenFrame> fadingIn = incoming;
    connect(fade, &QVariantAnimation::finished, this, [this, fadingIn] {
        if (fadingIn)
            fadingIn->setGraphicsEffect(nullptr);
        if (m_outgoing && m_outgoing != m_current) {
            m_outgoing->deleteLater();
            m_outgoing = nullptr;
        }
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindow::pushPage(QWidget* page) {
    closeTopPage();
    m_top = page;
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    page->raise();
    page->setFocus();
}

void MainWindow::closeTopPage() {
    if (!m_top)
        return;
    m_top->hide();
    m_top->deleteLater();
    m_top = nullptr;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* page : {static_cast<QWidget*>(m_outgoing), static_cast<QWidget*>(m_current), m_top})
        if (page)
            page->setGeometry(rect());
}
