/*
 * Lets the user pick a whole-nanometre wavelength from a button that opens a pop-up with a wheel.
 * Wheel rows, the meter's waveLengthIndex and selectedWaveLength() all count from
 * kFirstWavelength, so index plus kFirstWavelength gives nanometres. Turning the wheel or typing a
 * number changes only the pending selection; confirmSelection() hands it to Controls. A digit
 * pressed on the closed selector's button opens the pop-up and becomes the first digit of the
 * entry.
 */
#include "widgets/wavelength_selector.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "screen_registry.h"
#include "theme.h"
#include "widgets/focus_frame.h"
#include "widgets/wheel_list.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWavelength, "korva.ui.wavelength")

namespace {
constexpr int kFirstWavelength = Controls::kFirstWavelengthNm;
constexpr int kLastWavelength = Controls::kLastWavelengthNm;
constexpr int kPopupHeight = 300;
// The most digits a wavelength of the list has (1064).
constexpr int kMaxTypedDigits = 4;

// The digit of a key pressed without modifiers (the keypad's too); -1 for any other key.
int digitOf(const QKeyEvent& event) {
    // The keypad flag is masked out, so a keypad 5 counts as a digit while Ctrl+5 does not.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return -1;
    if (event.key() < Qt::Key_0 || event.key() > Qt::Key_9)
        return -1;
    return event.key() - Qt::Key_0;
}
} // namespace

WeaveLengthList::WeaveLengthList() {
    waveLengths.reserve(kLastWavelength - kFirstWavelength + 1);
    for (int nm = kFirstWavelength; nm <= kLastWavelength; ++nm)
        waveLengths.append(QStringLiteral("%1 nm").arg(nm));
    qCInfo(lcWavelength) << "Build 波长列表完成！";
}

const QStringList& WeaveLengthList::shared() {
    // Built on the first call and kept for the life of the program, so the pop-ups share one list.
    static const WeaveLengthList list;
    return list.waveLengths;
}

QString waveLengthText(int index) {
    const QStringList& list = WeaveLengthList::shared();
    if (index >= 0 && index < list.size())
        return list.at(index);
    // An index outside the list still gets a text by the same rule: -1 gives one nanometre below
    // kFirstWavelength.
    return QStringLiteral("%1 nm").arg(index + kFirstWavelength);
}

// The pending selection, one for the whole program. The meter's index is read only at the first
// call, so each new dialog sets it again; otherwise a cancelled choice would still be there at the
// next opening.
int& selectedWaveLength() {
    static int selected = Global::meter().waveLengthIndex;
    return selected;
}

WavelengthDialog::WavelengthDialog(Controls& controls, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog), m_controls(controls),
      m_wheel(new WheelList(WeaveLengthList::shared(), this)),
      m_confirm(new QPushButton(S::current().confirm(), this)),
      m_cancel(new QPushButton(S::current().cancel(), this)),
      // The pause runs on the program's timers; without them only Enter ends an entry.
      m_typed(kMaxTypedDigits, ScreenRegistry::timers(), [this](int nm) { chooseTyped(nm); }) {
    setWindowModality(Qt::WindowModal);
    // Closing destroys the dialog, and the selector's destroyed handler then clears its m_dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(S::current().setWavelength().trimmed());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 35);
    column->addWidget(m_wheel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_confirm, m_cancel}) {
        button->setMinimumSize(100, 36);
        button->setFont(Theme::font(14));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    // Whenever the centre row changes, it becomes the selection.
    selectedWaveLength() =
        std::clamp(Global::meter().waveLengthIndex, 0, int(WeaveLengthList::shared().size()) - 1);
    // Set before the connection below, so placing the wheel at the start does not run the handler.
    m_wheel->setCurrentIndex(selectedWaveLength());
    connect(m_wheel, &WheelList::currentIndexChanged, this, [this](int index) {
        selectedWaveLength() = index;
        // The wheel moved by other means: what was being typed, or refused, is over.
        m_typed.abandon();
        m_wheel->setEntryText(QString());
    });
    connect(m_confirm, &QPushButton::clicked, this, &WavelengthDialog::confirmSelection);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WavelengthDialog::present() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window) {
        const QRect area = window->geometry();
        // QRect::bottom() is top + height - 1, hence the + 1. For a window at y 0 and 600 high,
        // the target's top is 599 - 300 + 1 = 300, and the pop-up rises to it from 600, just below
        // the window.
        const QRect target(area.left(), area.bottom() - kPopupHeight + 1, area.width(),
                           kPopupHeight);
        setGeometry(target.translated(0, kPopupHeight));
        auto* rise = new QPropertyAnimation(this, "geometry", this);
        rise->setDuration(200);
        rise->setStartValue(target.translated(0, kPopupHeight));
        rise->setEndValue(target);
        rise->setEasingCurve(QEasingCurve::OutCubic);
        rise->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // open() returns at once instead of waiting for the dialog to close, so openDialog()'s caller
    // can still pass on the first digit.
    open();
    m_wheel->setFocus();
    // Showing the pop-up starts its window unmarked.
    if (window)
        FocusFrame::carryKeyboardMark(*window, *this);
}

void WavelengthDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::dialogBackground));
}

// Returns true when the key was used up here; on false, keyPressEvent() leaves it to QDialog.
bool WavelengthDialog::typeKey(const QKeyEvent& event) {
    if (const int digit = digitOf(event); digit >= 0) {
        // A fifth digit makes no wavelength of the list: the entry stays as it was.
        m_typed.add(digit);
        showTyped();
        return true;
    }
    // With nothing being typed, Escape and Enter keep their usual dialog meaning. During an entry
    // the first Escape ends only the entry, and a second one closes the pop-up.
    if (!m_typed.active())
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
        m_typed.removeLast();
        showTyped();
        return true;
    case Qt::Key_Escape:
        m_typed.abandon();
        showTyped();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A chosen wavelength goes on to the dialog's Enter, which confirms; a refused one keeps
        // the pop-up open with its message.
        return !chooseTyped(*m_typed.take());
    default:
        return false;
    }
}

void WavelengthDialog::keyPressEvent(QKeyEvent* event) {
    if (typeKey(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WavelengthDialog::showTyped() {
    if (!m_typed.active()) {
        m_wheel->setEntryText(QString());
        return;
    }
    // The cursor shows while another digit fits: "85" reads "85_ nm", but "1064" reads "1064 nm".
    const QString cursor =
        m_typed.digits().size() < kMaxTypedDigits ? QStringLiteral("_") : QString();
    m_wheel->setEntryText(m_typed.digits() + cursor + QStringLiteral(" nm"));
}

// Reached from Enter and from the end of the typing pause. Both limits are allowed. A refused
// number leaves the wheel and the selection as they were, and its message stays until the next
// entry or wheel change.
bool WavelengthDialog::chooseTyped(int nanometres) {
    if (nanometres < kFirstWavelength || nanometres > kLastWavelength) {
        qCInfo(lcWavelength) << "typed wavelength refused:" << nanometres << "nm";
        m_wheel->setEntryText(S::current()
                                  .wavelengthOutOfRange()
                                  .arg(nanometres)
                                  .arg(kFirstWavelength)
                                  .arg(kLastWavelength),
                              /*refused=*/true);
        return false;
    }
    // Cleared here as well as in the wheel's handler, so it does not depend on the row changing.
    m_wheel->setEntryText(QString());
    m_wheel->setCurrentIndex(nanometres - kFirstWavelength);
    return true;
}

void WavelengthDialog::confirmSelection() {
    const int wavelength = selectedWaveLength() + kFirstWavelength;
    // accept() hides the dialog and its deletion waits for the event loop, so m_controls can still
    // be used on the next line.
    accept();
    m_controls.setWavelength(wavelength);
}

WavelengthSelector::WavelengthSelector(Controls& controls, QWidget* parent)
    : QWidget(parent), m_controls(controls), m_caption(new QLabel(this)),
      m_button(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 30, 20);
    row->addStretch();
    m_caption->setFont(Theme::font(13));
    m_caption->setTextFormat(Qt::PlainText);
    m_button->setFont(Theme::font(15));
    m_button->setMinimumWidth(96);
    m_button->setCursor(Qt::PointingHandCursor);
    // Enter opens the pop-up as Space does (outside a dialog a push button ignores Enter).
    m_button->setAutoDefault(true);
    row->addWidget(m_caption, 0, Qt::AlignBottom);
    row->addWidget(m_button, 0, Qt::AlignBottom);
    connect(m_button, &QPushButton::clicked, this, &WavelengthSelector::openDialog);
    m_button->installEventFilter(this);
    refresh();
}

void WavelengthSelector::openDialog() {
    m_dialog = new WavelengthDialog(m_controls, window());
    // Lets eventFilter() open a new pop-up once the old one is gone. With this as context, the
    // connection ends if the selector is destroyed first.
    connect(m_dialog, &QObject::destroyed, this, [this] { m_dialog = nullptr; });
    m_dialog->present();
}

bool WavelengthSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_button && event->type() == QEvent::KeyPress && !m_dialog) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (digitOf(*key) >= 0) {
            openDialog();
            m_dialog->typeKey(*key);
            // The key is used up, so the button does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WavelengthSelector::refresh() {
    m_caption->setText(S::current().setWavelength());
    // Shows the meter's wavelength, not the pending selection, so turning the wheel without
    // confirming does not alter the button.
    m_button->setText(waveLengthText(Global::meter().waveLengthIndex));
    m_button->setAccessibleName(S::current().setWavelength().trimmed().remove(QLatin1Char(':')));
    // The accessible name set above replaces the button's text for screen readers, so the value is
    // given as the description.
    m_button->setAccessibleDescription(m_button->text());
}
