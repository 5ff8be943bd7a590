/*
 * Builds the calibration screen from two forms, a password form and one with the ST and SF
 * entries, the live reading and the table buttons; both exist from the start and
 * calibrationUnlocked decides which shows. Typed text lives in the shared calibrationFields():
 * textChanged copies each edit there, the send buttons read it from there, and syncFields, run by
 * rebuild, brings the entries back in line. A right password sets the flag and asks for a rebuild.
 * Values from the meter arrive through services().data, which rebuild, updateCfa and the delayed
 * reload in sendSf read.
 */
#include "calibrate.h"
#include "commands.h"
#include "ble_manage.h"
#include "busy_spinner.h"
#include "command_helpers.h"
#include "data_process.h"
#include "global.h"
#include "icon_button.h"
#include "l10n.h"
#include "material_icons.h"
#include "password_check.h"
#include "rounded_button.h"
#include "theme.h"
#include "timers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCalibrateScreen, "korva.ui.calibrate")

namespace {
constexpr std::uint32_t kPasswordLabelColor = 0xE7E38F45;
constexpr std::uint32_t kReadingColor = 0xFFF62803;
constexpr std::uint32_t kDividerColor = 0x6AF81616;
constexpr std::uint32_t kTableButtonColor = 0xA7413E37;
constexpr std::uint32_t kBlockColor = 0xC6F7DD8F;

// Index 0 belongs to STA and index 5 to STF. They are texts, not numbers, so the digits after the
// point go into the command as written here.
const std::array<QString, Calibrate::kStCount> kStStart = {
    QStringLiteral("200.0"), QStringLiteral("1.000"), QStringLiteral("2.000"),
    QStringLiteral("5.000"), QStringLiteral("10.00"), QStringLiteral("20.00")};

// The meter's parameters A..G as the record last received them.
QString Data::*const kParameters[Calibrate::kSfCount] = {
    &Data::valueFA, &Data::valueFB, &Data::valueFC, &Data::valueFD,
    &Data::valueFE, &Data::valueFF, &Data::valueFG};

// Follows a pointer to member: index 0 reads data.valueFA, index 6 data.valueFG. The index is not
// checked, so callers must keep it within 0 to kSfCount - 1.
QString parameterValue(const Data& data, int index) {
    return data.*kParameters[index];
}

// Counts letters on from A: "ST" with index 3 gives "STD", "SF" with index 6 gives "SFG". The
// result is only the caption and accessible name; the send methods derive their letter from the
// index themselves, so both must count from A.
QString commandName(const char* prefix, int index) {
    return QString::fromLatin1(prefix) + QChar(u'A' + index);
}

QLabel* makeLabel(QWidget* parent, int pixelSize, std::uint32_t argb) {
    auto* label = new QLabel(parent);
    // By default QLabel guesses the format, and a model name or table text that looks like markup
    // would be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(argb));
    label->setPalette(palette);
    return label;
}

// Rebuilds run at the reading rate: only real changes touch the layout.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

QLineEdit* makeEntry(QWidget* parent, QSize size, const QString& name) {
    auto* entry = new QLineEdit(parent);
    entry->setFixedSize(size);
    entry->setFont(Theme::font(14));
    // No label is tied to the entry as a buddy, so this name is what a screen reader can announce.
    entry->setAccessibleName(name);
    return entry;
}

RoundedButton* makeCommandButton(QWidget* parent, const QString& name, int textSize, int width) {
    RoundedButton::Style style;
    style.size = QSize(width, 34);
    style.radius = 8;
    style.background = Theme::white24;
    style.textSize = textSize;
    return new RoundedButton(name, style, parent);
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The frame has no shape and draws nothing itself; the line is seen only because the widget
    // fills its one pixel of height with the palette's Window colour.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::color(kDividerColor));
    line->setPalette(palette);
    return line;
}

// The button comes without a caption; rebuild sets it in the current language.
IconButton* makeActionButton(QWidget* parent, char16_t icon) {
    IconButton::Style style;
    style.size = QSize(70, 65);
    style.radius = 12;
    auto* button = new IconButton(icon, style, parent);
    button->setColor(Theme::primary);
    return button;
}
} // namespace

// One instance, made on the first call and kept until the program ends. It outlives each screen,
// so the timer in sendSf can write to it after the screen has gone.
CalibrationFields& calibrationFields() {
    static CalibrationFields fields;
    return fields;
}

Calibrate::Calibrate(const Services& services, QWidget* parent)
    : ScreenFrame(CalibratePageIndex, /*withRangeButtons=*/true, services, parent),
      m_title(makeLabel(this, 16, Theme::white70)), m_focusHolder(new QWidget(this)) {
    setLogoTitle(m_title);

    // Attached to no control: it only takes the focus away from the entries.
    m_focusHolder->setFocusPolicy(Qt::StrongFocus);
    // One pixel in the corner instead of hidden, because Qt gives the keyboard focus only to a
    // visible widget.
    m_focusHolder->setGeometry(0, 0, 1, 1);
    m_focusHolder->setAccessibleName(QStringLiteral("Calibration screen"));

    auto* scroll = new QScrollArea(body());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // The scroll area takes ownership of the content, and with it of both forms once they are
    // given this parent below.
    scroll->setWidget(content);
    bodyLayout()->addWidget(scroll);
    auto* forms = new QVBoxLayout(content);
    forms->setContentsMargins(0, 0, 0, 0);
    m_locked = buildLockedForm();
    m_unlocked = buildUnlockedForm();
    m_locked->setParent(content);
    m_unlocked->setParent(content);
    // Both forms sit in the same column. A hidden widget takes no room in a layout, so whichever
    // form is visible starts at the top and the stretch takes the rest.
    forms->addWidget(m_locked);
    forms->addWidget(m_unlocked);
    forms->addStretch();

    // A new visit starts the ST fields afresh, reloads the SF fields and forgets the password.
    CalibrationFields& fields = calibrationFields();
    // Only the shared fields change here; the entries stay empty until the first syncFields.
    // calibrationUnlocked is not touched, so a screen built while it is set shows the unlocked
    // form.
    fields.st = kStStart;
    for (int i = 0; i < kSfCount; ++i)
        fields.sf[std::size_t(i)] = parameterValue(services.data, i);
    fields.password.clear();

    // Kept last: a rebuild dereferences the widgets of both forms and reads the fields filled just
    // above.
    attach();
}

// Returns the form without a parent; the constructor supplies one. The labels and the confirm
// button have no text until rebuild fills them.
QWidget* Calibrate::buildLockedForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 24, 16, 20);
    column->setSpacing(12);
    m_lockedModel = makeLabel(form, 15, Theme::primary);
    m_passwordLabel = makeLabel(form, 16, kPasswordLabelColor);
    m_passwordEdit = makeEntry(form, QSize(200, 40), QStringLiteral("Calibration Password"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    RoundedButton::Style confirmStyle;
    confirmStyle.size = QSize(120, 50);
    confirmStyle.background = Theme::white24;
    confirmStyle.textSize = 15;
    m_confirm = new RoundedButton(QString(), confirmStyle, form);
    auto* checking = new BusySpinner(form);
    // The verdict comes back through the answered signal, not from start(), so whatever depends on
    // it belongs in passwordChecked.
    m_passwordCheck = new PasswordCheck(services().passwordChecker, m_confirm, checking, this);

    column->addWidget(m_lockedModel);
    column->addSpacing(8);
    column->addWidget(m_passwordLabel);
    auto* entryRow = new QHBoxLayout;
    entryRow->setContentsMargins(32, 0, 0, 0);
    entryRow->addWidget(m_passwordEdit);
    entryRow->addStretch();
    column->addLayout(entryRow);
    // The layout still adds its own spacing of 12 between the two rows, so a spacer of 30 - 12 =
    // 18 makes the gap 30. The other "n - spacing()" spacers in these forms work the same way.
    column->addSpacing(30 - column->spacing());
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(32, 0, 0, 0);
    confirmRow->addWidget(m_confirm);
    confirmRow->addWidget(checking);
    confirmRow->addStretch();
    column->addLayout(confirmRow);

    connect(m_passwordEdit, &QLineEdit::textChanged, this,
            [](const QString& text) { calibrationFields().password = text; });
    // The text is read at the moment of the click, from the shared field that textChanged keeps
    // equal to the entry.
    connect(m_confirm, &QAbstractButton::clicked, this,
            [this] { m_passwordCheck->start(calibrationFields().password); });
    connect(m_passwordCheck, &PasswordCheck::answered, this, &Calibrate::passwordChecked);
    return form;
}

// Creates every entry and button that syncFields and rebuild later use without a null check. Each
// pair captures its index by value, which ties the entry, its shared field and its command letter
// together.
QWidget* Calibrate::buildUnlockedForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(12, 12, 12, 20);
    column->setSpacing(8);
    m_unlockedModel = makeLabel(form, 15, Theme::primary);
    column->addWidget(m_unlockedModel);

    // ST pairs, two to a row, 20 apart.
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (int pair = 0; pair < 2; ++pair) {
            // Row 1, pair 1 gives 3, the STD pair. The loops reach indices 0 to 5 whatever
            // kStCount says, while syncFields walks up to kStCount, so a change to that count
            // needs a change of the rows here.
            const int i = row * 2 + pair;
            const QString name = commandName("ST", i);
            m_stEdits[i] = makeEntry(form, QSize(85, 30), name);
            m_stButtons[i] = makeCommandButton(form, name, 16, 64);
            if (pair > 0)
                line->addSpacing(20 - line->spacing());
            line->addWidget(m_stEdits[i]);
            line->addWidget(m_stButtons[i]);
            connect(m_stEdits[i], &QLineEdit::textChanged, this,
                    [i](const QString& text) { calibrationFields().st[std::size_t(i)] = text; });
            connect(m_stButtons[i], &QAbstractButton::clicked, this, [this, i] { sendSt(i); });
        }
        line->addStretch();
        column->addLayout(line);
    }

    column->addWidget(buildReadingRow(form));
    column->addWidget(makeDivider(form));

    // SF pairs, three to a row (SFG alone), 10 apart.
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        // The three rows start at 0, 3 and 6. The minimum cuts the last one short: with seven
        // parameters it runs from 6 up to, but not including, 7 instead of 9.
        for (int i = row * 3; i < std::min(row * 3 + 3, kSfCount); ++i) {
            const QString name = commandName("SF", i);
            m_sfEdits[i] = makeEntry(form, QSize(62, 30), name);
            m_sfButtons[i] = makeCommandButton(form, name, 15, 58);
            if (i > row * 3)
                line->addSpacing(10 - line->spacing());
            line->addWidget(m_sfEdits[i]);
            line->addWidget(m_sfButtons[i]);
            connect(m_sfEdits[i], &QLineEdit::textChanged, this,
                    [i](const QString& text) { calibrationFields().sf[std::size_t(i)] = text; });
            connect(m_sfButtons[i], &QAbstractButton::clicked, this, [this, i] { sendSf(i); });
        }
        line->addStretch();
        column->addLayout(line);
    }

    column->addWidget(makeDivider(form));
    column->addSpacing(10 - column->spacing());
    RoundedButton::Style tableStyle;
    tableStyle.size = QSize(140, 40);
    tableStyle.radius = 13;
    tableStyle.background = kTableButtonColor;
    m_read = new RoundedButton(QString(), tableStyle, form);
    m_write = new RoundedButton(QString(), tableStyle, form);
    auto* tableRow = new QHBoxLayout;
    tableRow->setSpacing(10);
    tableRow->addWidget(m_read);
    tableRow->addWidget(m_write);
    tableRow->addStretch();
    column->addLayout(tableRow);
    connect(m_read, &QAbstractButton::clicked, this, &Calibrate::readData);
    connect(m_write, &QAbstractButton::clicked, this, &Calibrate::writeData);

    m_block = makeLabel(form, 12, kBlockColor);
    m_block->setIndent(30);
    // Lets the user mark the table's text with the mouse and copy it.
    m_block->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_block->setAccessibleName(QStringLiteral("Calibration data"));
    column->addWidget(m_block);
    return form;
}

// Lays out the live reading and its two action buttons. The texts, and whether the flash and hold
// marks show, are set by rebuild.
QWidget* Calibrate::buildReadingRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_power = makeLabel(row, 20, kReadingColor);
    m_power->setAccessibleName(QStringLiteral("Power"));
    m_unit = makeLabel(row, 14, Theme::unitOrange);
    m_unit->setAccessibleName(QStringLiteral("Unit"));
    // Built by hand because the symbol is a character of the icon font, while makeLabel sets the
    // text font.
    m_flash = new QLabel(QString(QChar(MaterialIcon::flashOn)), row);
    m_flash->setFont(Theme::iconFont(14));
    QPalette flashPalette = m_flash->palette();
    flashPalette.setColor(QPalette::WindowText, Theme::color(Theme::flashGreen));
    m_flash->setPalette(flashPalette);
    m_flash->setAccessibleName(QStringLiteral("Data received"));
    m_hold = makeLabel(row, 13, Theme::holdRed);
    m_hold->setText(QStringLiteral("Hold"));
    m_zero = makeActionButton(row, MaterialIcon::restore);
    m_clear = makeActionButton(row, MaterialIcon::delete_);

    // A stretch in front pushes the whole row to the right edge.
    line->addStretch();
    // The power is set at 20 pixels and the unit at 14; aligned on the baseline, both stand on one
    // line of writing.
    line->addWidget(m_power, 0, Qt::AlignBaseline);
    line->addWidget(m_unit, 0, Qt::AlignBaseline);
    line->addWidget(m_flash);
    line->addWidget(m_hold);
    line->addSpacing(12);
    line->addWidget(m_zero);
    line->addWidget(m_clear);

    connect(m_zero, &QAbstractButton::clicked, this, [this] { services().commands.setZero(); });
    // Forgets the remembered meter, so the next connect scans afresh; nothing is sent.
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { services().bleManager.connectedDevice.reset(); });
    return row;
}

// Refreshes both forms, the hidden one too, so switching between them needs only the flag and a
// rebuild. Every caption is fetched anew from S::current(), so a change of language shows on the
// next run.
void Calibrate::rebuild() {
    const S& s = S::current();
    const QString model = services().data.model;
    setTextIfChanged(m_title, s.calibrateDevice());
    m_locked->setVisible(!calibrationUnlocked);
    m_unlocked->setVisible(calibrationUnlocked);

    setTextIfChanged(m_lockedModel,
                     QStringLiteral("     ") + s.deviceModel() + QLatin1Char(' ') + model);
    setTextIfChanged(m_passwordLabel,
                     QStringLiteral("    ") + s.calibratePassword() + QStringLiteral(": "));
    m_passwordEdit->setAccessibleName(s.calibratePassword());
    m_confirm->setLabel(s.confirm());

    setTextIfChanged(m_unlockedModel,
                     QStringLiteral("  ") + s.deviceModel() + QLatin1Char(' ') + model);
    setTextIfChanged(m_power, Global::powerDisplay);
    setTextIfChanged(m_unit, QStringLiteral(" ") + Global::powerUnit);
    m_flash->setVisible(!Global::hideFlash);
    m_hold->setVisible(Global::isHold);
    m_zero->setLabel(s.zero());
    m_clear->setLabel(s.clear());
    m_read->setLabel(s.readData());
    m_write->setLabel(s.writeData());
    // The block's lines end in CR LF; the label breaks lines on LF alone.
    QString block = services().data.calibrateData;
    // Works on a copy: "a\r\nb\r\n" becomes "a\nb" for the label, without an empty last line. The
    // record keeps its CR LF, which writeData needs.
    block.remove(QLatin1Char('\r'));
    if (block.endsWith(QLatin1Char('\n')))
        block.chop(1);
    setTextIfChanged(m_block, block);

    syncFields();
}

// Copies the shared fields into the entries, never the other way round. Code that changes
// calibrationFields() directly must have this run afterwards, or the entry keeps showing the old
// text.
void Calibrate::syncFields() {
    const CalibrationFields& fields = calibrationFields();
    // Copies: setText reports back through textChanged into the same fields.
    const auto st = fields.st;
    const auto sf = fields.sf;
    const QString password = fields.password;
    // The comparison matters while someone types: setText moves the cursor to the end and drops
    // the selection, and rebuilds come at the reading rate.
    for (int i = 0; i < kStCount; ++i)
        if (m_stEdits[i]->text() != st[std::size_t(i)])
            m_stEdits[i]->setText(st[std::size_t(i)]);
    for (int i = 0; i < kSfCount; ++i)
        if (m_sfEdits[i]->text() != sf[std::size_t(i)])
            m_sfEdits[i]->setText(sf[std::size_t(i)]);
    if (m_passwordEdit->text() != password)
        m_passwordEdit->setText(password);
}

// Overwrites all SF fields with the record's parameters, including text typed but not yet sent.
// The ST fields and the password stay as they are.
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
        // Comes after both changes: rebuild reads the flag to swap the forms, and its syncFields
        // then empties the password entry.
        outerSetState();
    } else {
        services().commands.showToast(S::current().wrongPassword());
    }
    // Done for either answer. After a wrong password the typed text stays in the field, so it can
    // be corrected.
    m_focusHolder->setFocus();
}

// Index 2 sends letter C with the text of st[2], "2.000" if it was not edited. The flag is tested
// again here because the form stays visible until a rebuild hides it.
void Calibrate::sendSt(int index) {
    if (!calibrationUnlocked)
        return;
    services().commands.sendString(Command::setCalibrationValue(
        char('A' + index), calibrationFields().st[std::size_t(index)]));
    m_focusHolder->setFocus();
}

// Works in two steps: the typed text is sent now, and after kParameterReloadMs the field is
// replaced by what the record then holds. A value the meter did not take over is thus not left
// standing as if it were set.
void Calibrate::sendSf(int index) {
    if (!calibrationUnlocked)
        return;
    services().commands.sendString(
        Command::setParameter(char('A' + index), calibrationFields().sf[std::size_t(index)]));
    // The field then shows what the meter reports (or its last value, if it did not answer).
    // The data outlives every screen; the screen may be gone when the timer fires.
    services().timers.singleShot(kParameterReloadMs, [&data = services().data, index] {
        // The shared field is written whether or not a screen exists, and before syncFields, which
        // copies from it. Anything typed into this field since the click is replaced.
        calibrationFields().sf[std::size_t(index)] = parameterValue(data, index);
        if (Calibrate* screen = liveScreen<Calibrate>(CalibratePageIndex))
            screen->syncFields();
    });
    m_focusHolder->setFocus();
}

// Empties the same record that writeData sends, so a write that follows carries only what the
// record holds again by then.
void Calibrate::readData() {
    services().commands.sendString(Command::readCalibration);
    // No rebuild: the emptied table shows with the first reply line.
    services().data.calibrateData.clear();
}

void Calibrate::writeData() {
    if (!calibrationUnlocked)
        return;
    // Taken from the record and not from m_block, whose text has lost its CRs and its last line
    // end.
    const QString block = services().data.calibrateData;
    // The table's lines already end in CR LF: the bytes go as they are. Success is told only
    // once the meter has been sent every byte; a link that is down or a failed write tells
    // faildSendData instead.
    Commands& commands = services().commands;
    // The callback captures the Commands object instead of this, so it touches no widget if the
    // screen closes before the last byte is sent. The toast's language is looked up only when it
    // is shown.
    commands.sendData(Command::writeCalibration(block).toUtf8(), Commands::Sender::User,
                      [&commands] { commands.showToast(S::current().dataSent()); });
}
