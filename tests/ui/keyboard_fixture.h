#pragma once
// Keyboard use of the screens: the program's style and palette (restored afterwards), an active
// window, and key presses on the control holding the focus.
#include "settings_screens_fixture.h"
#include "theme.h"

#include <QAbstractButton>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace uitest {

class KeyboardFixture : public SettingsScreensFixture {
protected:
    void SetUp() override {
        SettingsScreensFixture::SetUp();
        m_palette = QApplication::palette();
        m_styleName = QApplication::style()->name();
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
    void TearDown() override {
        SettingsScreensFixture::TearDown();
        QApplication::setStyle(QStyleFactory::create(m_styleName));
        QApplication::setPalette(m_palette);
    }

    // Makes `window` the active window, as the user's window is while they type.
    [[nodiscard]] static bool activate(QWidget& window) {
        window.activateWindow();
        return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 5000);
    }
    // Presses and releases `key` on the control holding the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Moves the focus onto `control` with the keyboard: back one control and forward again.
    static void tabTo(QWidget* control) {
        control->setFocus();
        press(Qt::Key_Tab, Qt::ShiftModifier);
        press(Qt::Key_Tab);
    }
    // "Class:accessible name" of a control (a push button without one is named by its text).
    [[nodiscard]] static QString describe(const QWidget* control) {
        if (!control)
            return QStringLiteral("<none>");
        QString name = control->accessibleName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(control);
            button && name.isEmpty())
            name = button->text();
        return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(':') + name;
    }
    // A list as one line, for readable failure messages.
    [[nodiscard]] static std::string joined(const QStringList& texts) {
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    // The controls Tab (or Shift+Tab) visits from the one holding the focus until it is back
    // there; at most `limit` steps.
    [[nodiscard]] static QStringList tabCycle(bool forward = true, int limit = 80) {
        QWidget* start = QApplication::focusWidget();
        QStringList visited{describe(start)};
        for (int step = 0; step < limit; ++step) {
            press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (QApplication::focusWidget() == start)
                break;
            visited << describe(QApplication::focusWidget());
        }
        return visited;
    }

private:
    QPalette m_palette;
    QString m_styleName;
};

} // namespace uitest
