#include "screens/calibrate.h"
#include "command_helpers.h"
#include "commands.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "screens/password_check.h"
#include "theme.h"
#include "timers.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCalibrateScreen, "korva.ui.calibrate")

namespace {
const std::array<QString, Calibrate::kStCount> kStStart = {
    QStringLiteral("200.0"), QStringLiteral("1.000"), QStringLiteral("2.000"),
    QStringLiteral("5.000"), QStringLiteral("10.00"), QStringLiteral("20.00")};

// The meter's parameters A..G as the record last received them.
QString Data::*const kParameters[Calibrate::kSfCount] = {
    &Data::valueFA, &Data::valueFB, &Data::valueFC, &Data::valueFD,
    &Data::valueFE, &Data::valueFF, &Data::valueFG};

QString parameterValue(const Data& data, int index) {
    return data.*kParameters[index];
}
} // namespace

CalibrationFields& calibrationFields() {
    static CalibrationFields fields;
    return fields;
}

Calibrate::Calibrate(const Services& services, QWidget* parent)
    : ScreenFrame(CalibratePageIndex, /*withRangeButtons=*/true, services, parent),
      m_title(plainLabel(Theme::font(16), Theme::white70, this)), m_focusHolder(new QWidget(this)) {
    setLogoTitle(m_title);

    // Attached to no control and of no size: it only takes the focus away from the entries. Tab
    // never stops on it; from it, Tab goes on to the password entry.
    m_focusHolder->setFocusPolicy(Qt::NoFocus);
    m_focusHolder->setGeometry(0, 0, 0, 0);
    m_focusHolder->setAccessibleName(QStringLiteral("Calibration screen"));

    auto* scroll = new QScrollArea(body());
    // Tab goes through the forms' controls; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    bodyLayout()->addWidget(scroll);
    auto* forms = new QVBoxLayout(content);
    forms->setContentsMargins(0, 0, 0, 0);
    m_locked = buildLockedForm();
    m_unlocked = buildUnlockedForm();
    m_locked->setParent(content);
    m_unlocked->setParent(content);
    forms->addWidget(m_locked);
    forms->addWidget(m_unlocked);
    forms->addStretch();

    // A new visit starts the ST fields afresh, reloads the SF fields and forgets the password.
    CalibrationFields& fields = calibrationFields();
    fields.st = kStStart;
    for (int i = 0; i < kSfCount; ++i)
        fields.sf[std::size_t(i)] = parameterValue(services.data, i);
    fields.password.clear();

    orderFocus();
    for (QLineEdit* entry : findChildren<QLineEdit*>())
        entry->installEventFilter(this);
    attach();
}

// Top to bottom, left to right; the form not shown is skipped.
void Calibrate::orderFocus() {
    QList<QWidget*> order{m_focusHolder, m_passwordEdit, m_confirm};
    for (int i = 0; i < kStCount; ++i)
        order << m_stEdits[i] << m_stButtons[i];
    order << m_zero << m_clear;
    for (int i = 0; i < kSfCount; ++i)
        order << m_sfEdits[i] << m_sfButtons[i];
    order << m_read << m_write;
    setBodyFocusOrder(order);
}

void Calibrate::leaveEntries(QWidget* pressed) {
    if (pressed && pressed->hasFocus())
        return;
    m_focusHolder->setFocus();
}

bool Calibrate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* entry = qobject_cast<QLineEdit*>(watched)) {
            m_editedEntry = entry;
            m_textBeforeEdit = entry->text();
        }
    return ScreenFrame::eventFilter(watched, event);
}

void Calibrate::keyPressEvent(QKeyEvent* event) {
    // The entries and buttons pass Esc on to the screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        backOut();
        return;
    }
    ScreenFrame::keyPressEvent(event);
}

void Calibrate::backOut() {
    m_passwordCheck->abandon();
    QWidget* focus = QApplication::focusWidget();
    const bool inForms =
        focus && (m_locked->isAncestorOf(focus) || m_unlocked->isAncestorOf(focus));
    if (!inForms)
        return;
    // Through textChanged, as typing does, so the field texts follow.
    if (m_editedEntry && m_editedEntry == focus)
        m_editedEntry->setText(m_textBeforeEdit);
    leaveEntries(nullptr);
}

void Calibrate::rebuild() {
    const S& s = S::current();
    const QString model = services().data.model;
    setLabelText(m_title, s.calibrateDevice());
    m_locked->setVisible(!calibrationUnlocked);
    m_unlocked->setVisible(calibrationUnlocked);

    setLabelText(m_lockedModel,
                 QStringLiteral("     ") + s.deviceModel() + QLatin1Char(' ') + model);
    setLabelText(m_passwordLabel,
                 QStringLiteral("    ") + s.calibratePassword() + QStringLiteral(": "));
    m_passwordEdit->setAccessibleName(s.calibratePassword());
    m_confirm->setLabel(s.confirm());

    setLabelText(m_unlockedModel,
                 QStringLiteral("  ") + s.deviceModel() + QLatin1Char(' ') + model);
    // The meter's own reading: calibration compares the meter, not the corrected readout.
    setLabelText(m_power, Global::meter().meterDisplay);
    setLabelText(m_unit, QStringLiteral(" ") + Global::meter().meterUnit);
    m_flash->setVisible(!Global::meter().hideFlash);
    m_hold->setVisible(Global::meter().isHold);
    m_zero->setLabel(s.zero());
    m_clear->setLabel(s.clear());
    m_read->setLabel(s.readData());
    m_write->setLabel(s.writeData());
    // The block's lines end in CR LF; the label breaks lines on LF alone.
    QString block = services().data.calibrateData;
    block.remove(QLatin1Char('\r'));
    if (block.endsWith(QLatin1Char('\n')))
        block.chop(1);
    setLabelText(m_block, block);

    syncFields();
}

void Calibrate::syncFields() {
    const CalibrationFields& fields = calibrationFields();
    // Copies: setText reports back through textChanged into the same fields.
    const auto st = fields.st;
    const auto sf = fields.sf;
    const QString password = fields.password;
    for (int i = 0; i < kStCount; ++i)
        if (m_stEdits[i]->text() != st[std::size_t(i)])
            m_stEdits[i]->setText(st[std::size_t(i)]);
    for (int i = 0; i < kSfCount; ++i)
        if (m_sfEdits[i]->text() != sf[std::size_t(i)])
            m_sfEdits[i]->setText(sf[std::size_t(i)]);
    if (m_passwordEdit->text() != password)
        m_passwordEdit->setText(password);
}

void Calibrate::updateCfa() {
    CalibrationFields& fields = calibrationFields();
    for (int i = 0; i < kSfCount; ++i)
        fields.sf[std::size_t(i)] = parameterValue(services().data, i);
    outerSetState();
}

void Calibrate::passwordChecked(bool right) {
    if (right) {
        calibrationUnlocked = true;
        // Not needed any more; the hidden entry need not hold it.
        calibrationFields().password.clear();
        outerSetState();
    } else {
        services().commands.showToast(S::current().wrongPassword());
    }
    m_focusHolder->setFocus();
}

void Calibrate::sendSt(int index) {
    if (!calibrationUnlocked)
        return;
    services().commands.sendString(Command::setCalibrationValue(
        char('A' + index), calibrationFields().st[std::size_t(index)]));
    leaveEntries(m_stButtons[index]);
}

void Calibrate::sendSf(int index) {
    if (!calibrationUnlocked)
        return;
    services().commands.sendString(
        Command::setParameter(char('A' + index), calibrationFields().sf[std::size_t(index)]));
    // The field then shows what the meter reports (or its last value, if it did not answer).
    // The data outlives every screen; the screen may be gone when the timer fires.
    services().timers.singleShot(kParameterReloadMs, [&data = services().data, index] {
        calibrationFields().sf[std::size_t(index)] = parameterValue(data, index);
        if (Calibrate* screen = liveScreen<Calibrate>(CalibratePageIndex))
            screen->syncFields();
    });
    leaveEntries(m_sfButtons[index]);
}

void Calibrate::readData() {
    services().commands.sendString(Command::readCalibration);
    // No rebuild: the emptied table shows with the first reply line.
    services().data.calibrateData.clear();
}

void Calibrate::writeData() {
    if (!calibrationUnlocked)
        return;
    const QString block = services().data.calibrateData;
    // The table's lines already end in CR LF: the bytes go as they are. Success is told only
    // once the meter has been sent every byte; a link that is down or a failed write tells
    // faildSendData instead.
    Commands& commands = services().commands;
    commands.sendData(Command::writeCalibration(block).toUtf8(), Commands::Sender::User,
                      [&commands] { commands.showToast(S::current().dataSent()); });
}
