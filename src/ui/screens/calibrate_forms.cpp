// The calibration screen's two forms: the password entry and the unlocked parameter table with
// the reading row and the calibration-table buttons.
#include "ble_manage.h"
#include "command_helpers.h"
#include "commands.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "screens/calibrate.h"
#include "screens/password_check.h"
#include "theme.h"
#include "timers.h"
#include "widgets/busy_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// File-local colours for these two forms, used next to the shared ones in Theme. Changing one here
// leaves the other screens as they are.
constexpr std::uint32_t kPasswordLabelColor = 0xE7E38F45;
constexpr std::uint32_t kReadingColor = 0xFFF62803;
constexpr std::uint32_t kDividerColor = 0x6AF81616;
constexpr std::uint32_t kTableButtonColor = 0xA7413E37;
constexpr std::uint32_t kBlockColor = 0xC6F7DD8F;
// The model line stops short of the connect button, which reaches into the top of the body.
constexpr int kConnectButtonRoom = 100;

// The model line: long model names are elided, the whole name in the tooltip.
void addModelLine(QVBoxLayout* column, QLabel* model) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, kConnectButtonRoom, 0);
    // Stretch 1 gives the label all the width left of the margin, so that is the width a long name
    // has to fit.
    line->addWidget(model, 1);
    column->addLayout(line);
}

// Counts letters up from A: ("ST", 0) gives "STA", ("ST", 5) "STF" and ("SF", 6) "SFG". The index
// is not checked, so it has to stay within 0 to 25 to give a letter.
QString commandName(const char* prefix, int index) {
    return QString::fromLatin1(prefix) + QChar(u'A' + index);
}

// The name goes to assistive technology alone and is not drawn. The entry starts empty; its text
// belongs to calibrationFields(), not to the widget.
QLineEdit* makeEntry(QWidget* parent, QSize size, const QString& name) {
    auto* entry = new QLineEdit(parent);
    entry->setFixedSize(size);
    entry->setFont(Theme::font(14));
    entry->setAccessibleName(name);
    return entry;
}

// The name is the visible caption, so the button reads the same as the accessible name of the
// entry beside it. The height is the same for ST and SF; text size and width differ because three
// SF pairs share a row.
RoundedButton* makeCommandButton(QWidget* parent, const QString& name, int textSize, int width) {
    RoundedButton::Style style;
    style.size = QSize(width, 34);
    style.radius = 8;
    style.background = Theme::white24;
    style.textSize = textSize;
    return new RoundedButton(name, style, parent);
}

// No frame shape is set, so what shows is the background of a widget one pixel high. Without
// autoFillBackground the palette colour would not be painted.
QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::color(kDividerColor));
    line->setPalette(palette);
    return line;
}

// Common look of the Zero and Clear buttons. They show an icon and no caption.
IconButton* makeActionButton(QWidget* parent, char16_t icon) {
    IconButton::Style style;
    style.size = QSize(70, 65);
    style.radius = 12;
    auto* button = new IconButton(icon, style, parent);
    button->setColor(Theme::primary);
    return button;
}
} // namespace

// Builds the form without a parent, so the caller has to take it over. The controls belong to the
// form and go with it, while the PasswordCheck belongs to the screen. The labels and the Confirm
// button get no text here.
QWidget* Calibrate::buildLockedForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 24, 16, 20);
    column->setSpacing(12);
    m_lockedModel = elidedLabel(Theme::font(15), Theme::primary, form);
    m_passwordLabel = plainLabel(Theme::font(16), kPasswordLabelColor, form);
    m_passwordEdit = makeEntry(form, QSize(200, 40), QStringLiteral("Calibration Password"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    RoundedButton::Style confirmStyle;
    confirmStyle.size = QSize(120, 50);
    confirmStyle.background = Theme::white24;
    confirmStyle.textSize = 15;
    m_confirm = new RoundedButton(QString(), confirmStyle, form);
    auto* checking = new BusySpinner(form);
    // Confirm and the spinner are handed to the check, so both have to exist before this line.
    m_passwordCheck = new PasswordCheck(services().passwordChecker, m_confirm, checking, this);

    addModelLine(column, m_lockedModel);
    column->addSpacing(8);
    column->addWidget(m_passwordLabel);
    auto* entryRow = new QHBoxLayout;
    entryRow->setContentsMargins(32, 0, 0, 0);
    entryRow->addWidget(m_passwordEdit);
    entryRow->addStretch();
    column->addLayout(entryRow);
    // The layout adds its own spacing once across a spacer, so the spacer supplies the rest: 18 +
    // 12 makes a gap of 30 between the entry and Confirm.
    column->addSpacing(30 - column->spacing());
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(32, 0, 0, 0);
    confirmRow->addWidget(m_confirm);
    confirmRow->addWidget(checking);
    confirmRow->addStretch();
    column->addLayout(confirmRow);

    // textChanged also fires when code sets the text, so entry and store agree whoever made the
    // change. The lambda captures nothing of the form: the text goes straight to the store that
    // outlives it.
    connect(m_passwordEdit, &QLineEdit::textChanged, this,
            [](const QString& text) { calibrationFields().password = text; });
    // The check gets the stored text, which the connection above keeps equal to the entry. The
    // result does not come back here but through answered, below.
    connect(m_confirm, &QAbstractButton::clicked, this,
            [this] { m_passwordCheck->start(calibrationFields().password); });
    // Enter in the entry confirms as the button does (nothing while a check runs).
    connect(m_passwordEdit, &QLineEdit::returnPressed, m_confirm, &QAbstractButton::click);
    // Single way in for the result: passwordChecked decides what a right or a wrong answer does to
    // the screen.
    connect(m_passwordCheck, &PasswordCheck::answered, this, &Calibrate::passwordChecked);
    return form;
}

// Puts the form together from top to bottom, so the order of these calls is the order on the
// screen. Each step also fills the member pointers for its controls, which are null until then.
// Like the locked form, it is returned without a parent.
QWidget* Calibrate::buildUnlockedForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(12, 12, 12, 20);
    column->setSpacing(8);
    m_unlockedModel = elidedLabel(Theme::font(15), Theme::primary, form);
    addModelLine(column, m_unlockedModel);
    addStRows(form, column);
    column->addWidget(buildReadingRow(form));
    column->addWidget(makeDivider(form));
    addSfRows(form, column);
    column->addWidget(makeDivider(form));
    // 2 + the layout's 8 makes 10 between the divider and the table buttons.
    column->addSpacing(10 - column->spacing());
    addTableRow(form, column);
    return form;
}

void Calibrate::addStRows(QWidget* form, QVBoxLayout* column) {
    // ST pairs, two to a row, 20 apart.
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (int pair = 0; pair < 2; ++pair) {
            // Row 2, pair 1 gives 5, which is STF. The loop bounds are literals: 3 rows of 2 have
            // to match kStCount, or the index would run past the arrays or leave null entries at
            // their end.
            const int i = row * 2 + pair;
            const QString name = commandName("ST", i);
            m_stEdits[i] = makeEntry(form, QSize(85, 30), name);
            m_stButtons[i] = makeCommandButton(form, name, 16, 64);
            // Only the second pair gets the spacer: 14 + the line's own 6 makes the 20 between
            // pairs, while an entry and its button stay 6 apart.
            if (pair > 0)
                line->addSpacing(20 - line->spacing());
            line->addWidget(m_stEdits[i]);
            line->addWidget(m_stButtons[i]);
            // The index is captured by value because the loop variable is gone by the time the
            // signal fires. Typing only stores the text; sending waits for the button.
            connect(m_stEdits[i], &QLineEdit::textChanged, this,
                    [i](const QString& text) { calibrationFields().st[std::size_t(i)] = text; });
            connect(m_stButtons[i], &QAbstractButton::clicked, this, [this, i] { sendSt(i); });
        }
        // Takes up the spare width, so the fixed-size pairs stay together on the left.
        line->addStretch();
        column->addLayout(line);
    }
}

void Calibrate::addSfRows(QWidget* form, QVBoxLayout* column) {
    // SF pairs, three to a row (SFG alone), 10 apart.
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        // The upper bound is cut at kSfCount: rows 0 and 1 cover 0 to 2 and 3 to 5, and row 2
        // stops at min(9, 7) = 7, so it holds index 6 alone. More than nine parameters would also
        // need another row.
        for (int i = row * 3; i < std::min(row * 3 + 3, kSfCount); ++i) {
            const QString name = commandName("SF", i);
            m_sfEdits[i] = makeEntry(form, QSize(62, 30), name);
            m_sfButtons[i] = makeCommandButton(form, name, 15, 58);
            // Skipped for the first pair of a row. For the others, 6 + the line's own 4 makes the
            // 10 between pairs.
            if (i > row * 3)
                line->addSpacing(10 - line->spacing());
            line->addWidget(m_sfEdits[i]);
            line->addWidget(m_sfButtons[i]);
            // As with the ST entries, each edit goes into the slot with the same index, which ties
            // entry, button and stored text together.
            connect(m_sfEdits[i], &QLineEdit::textChanged, this,
                    [i](const QString& text) { calibrationFields().sf[std::size_t(i)] = text; });
            connect(m_sfButtons[i], &QAbstractButton::clicked, this, [this, i] { sendSf(i); });
        }
        line->addStretch();
        column->addLayout(line);
    }
}

// Read and Write of the meter's calibration table, and the table below them.
void Calibrate::addTableRow(QWidget* form, QVBoxLayout* column) {
    // One style serves both buttons, so they stay the same size. Their captions are left empty
    // here.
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

    // Each line of the meter's table is elided on its own, the whole table in the tooltip.
    m_block = elidedLabel(Theme::font(12), kBlockColor, form);
    m_block->setIndent(30);
    // Lets the user select the table with the mouse to copy it, but not edit it. The label takes
    // focus by click, so Tab passes it by.
    m_block->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_block->setAccessibleName(QStringLiteral("Calibration data"));
    column->addWidget(m_block);
}

// Returns a widget of its own rather than a layout, so the caller can add the whole row in one
// call. It fills the reading labels and both action buttons.
QWidget* Calibrate::buildReadingRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_power = elidedLabel(Theme::font(20), kReadingColor, row);
    m_power->setAccessibleName(QStringLiteral("Power"));
    m_unit = plainLabel(Theme::font(14), Theme::unitOrange, row);
    m_unit->setAccessibleName(QStringLiteral("Unit"));
    // The flash is a character of the icon font, so it needs iconFont below; in the text font it
    // would not show as the icon.
    m_flash = new QLabel(QString(QChar(MaterialIcon::flashOn)), row);
    m_flash->setFont(Theme::iconFont(14));
    setLabelColor(m_flash, Theme::flashGreen);
    m_flash->setAccessibleName(QStringLiteral("Data received"));
    m_hold = plainLabel(Theme::font(13), Theme::holdRed, row);
    m_hold->setText(QStringLiteral("Hold"));
    m_zero = makeActionButton(row, MaterialIcon::restore);
    m_clear = makeActionButton(row, MaterialIcon::delete_);

    // The stretch comes first here, which pushes the reading and its buttons to the right edge.
    line->addStretch();
    // Number and unit differ in size (20 and 14), so they are lined up on their baselines rather
    // than their centres.
    line->addWidget(m_power, 0, Qt::AlignBaseline);
    line->addWidget(m_unit, 0, Qt::AlignBaseline);
    line->addWidget(m_flash);
    line->addWidget(m_hold);
    line->addSpacing(12);
    line->addWidget(m_zero);
    line->addWidget(m_clear);

    // Zero goes out through the command layer, unlike Clear beside it, which changes local state
    // alone.
    connect(m_zero, &QAbstractButton::clicked, this, [this] { services().commands.setZero(); });
    // Forgets the remembered meter, so the next connect scans afresh; nothing is sent.
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { services().bleManager.connectedDevice.reset(); });
    return row;
}
