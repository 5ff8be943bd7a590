/*
 * Builds the settings screen once and fills it in separately. The constructor creates the widgets
 * and the add... helpers place them in one scrolled content widget; rebuild() then writes the
 * translated texts, the meter's identity and the current colours into them. resizeEvent() sizes
 * the identity panel and puts the two columns side by side or stacked. Changing the language or
 * restoring defaults first alters shared state and then calls outerSetState(), so those handlers
 * edit no labels themselves. The helpers must run before rebuild(), which uses the labels and
 * buttons they create.
 */
#include "screens/device_info.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "main_window.h"
#include "reading_figures.h"
#include "screens/add_channel_row.h"
#include "screens/add_meter_row.h"
#include "screens/alarm_settings.h"
#include "screens/averaging_setting.h"
#include "screens/change_color.h"
#include "screens/energy_setting.h"
#include "screens/local_api_settings.h"
#include "screens/logging_interval_row.h"
#include "screens/mqtt_settings.h"
#include "screens/readout_settings.h"
#include "screens/reconnect_setting.h"
#include "screens/scpi_settings.h"
#include "screens/session_folder_row.h"
#include "screens/stability_test_dialog.h"
#include "screens/trigger_settings.h"
#include "settings_keys.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kAppVersion = QStringLiteral(KORVA_VERSION);
// Indexed by ColorRow, like the titles in openColorPage(), so the keys must keep the order
// digital, progress, chart.
const QString kColorKeys[3] = {settings::kDigitalColor, settings::kProgressColor,
                               settings::kChartColor};

// The black, rounded box of the meter's identity.
class InfoPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Qt centres a pen on its path, so the box is inset by half a pixel: a 200-wide panel gets
    // edges at 0.5 and 199.5, and the 1-pixel border covers the outermost pixels instead of being
    // half clipped. The fill comes first, so that the border is painted over it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(box, Qt::black);
        painter.setPen(QPen(Theme::color(Theme::panelBorder), 1.0));
        painter.drawPath(box);
    }
};

// The name a screen reader gives a caption: its message text without padding or colon.
QString spokenName(const QString& caption) {
    // Trimming comes first, because padding after the colon would hide it: " Model:  " becomes
    // "Model:" and then "Model". A caption without a colon is only trimmed.
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

RoundedButton::Style buttonStyle(QSize size) {
    return RoundedButton::settingsStyle(size);
}

RoundedButton::Style swatchStyle() {
    RoundedButton::Style style;
    style.size = QSize(100, 30);
    style.radius = 12;
    style.textColor = 0xDE000000; // black at 87 %
    style.textSize = 13;
    return style;
}

// ChartRow has no case of its own and falls to the default, as would a row outside 0 to 2.
std::uint32_t colorOfRow(int row) {
    switch (row) {
    case DeviceInfo::DigitalRow:
        return Global::powerDigitalColor;
    case DeviceInfo::ProgressRow:
        return Global::powerProgressColor;
    default:
        return Global::powerChartColor;
    }
}
} // namespace

// The initialiser list gives the widgets this screen as parent; the helpers later move those of
// the body into the scrolled content. Row labels, info lines, swatches and change buttons start
// null until the helpers create them.
DeviceInfo::DeviceInfo(const Services& services, QWidget* parent)
    : ScreenFrame(DeviceInfoPageIndex, /*withRangeButtons=*/false, services, parent),
      m_title(plainLabel(Theme::font(16), Theme::white70, this)),
      m_deviceNameCaption(plainLabel(Theme::font(15), Theme::white70, this)),
      m_deviceName(plainLabel(Theme::font(15), Theme::primary, this)), m_panel(new InfoPanel(this)),
      m_settingsHeading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_chinese(new RoundedButton(QStringLiteral("简体中文"), buttonStyle({100, 40}), this)),
      m_english(new RoundedButton(QStringLiteral("English"), buttonStyle({100, 40}), this)),
      m_version(plainLabel(Theme::font(13), Theme::white70, this)),
      m_restore(new RoundedButton(QString(), buttonStyle({160, 40}), this)),
      m_sessionFolder(new SessionFolderRow(services.sessionLog, services.store, this)),
      m_loggingInterval(new LoggingIntervalRow(services.data, services.controls, this)),
      m_alarmSettings(new AlarmSettingsPanel(services.figures, this)),
      m_triggerSettings(new TriggerSettingsPanel(services.data, services.controls, this)),
      m_readout(new ReadoutSettings(services.data, services.controls, this)),
      m_energy(new EnergySetting(services.figures, services.controls, this)),
      m_reconnect(new ReconnectSetting(services.store, this)),
      m_addMeter(new AddMeterRow(services.meters, this)),
      m_addChannel(new AddChannelRow(services.meters, services.derived, this)),
      m_apiSettings(new LocalApiSettingsPanel(services.apiSwitch, this)),
      m_scpiSettings(new ScpiSettingsPanel(services.scpiSwitch, this)),
      m_mqttSettings(new MqttSettingsPanel(services.mqttSwitch, this)) {
    // Title bar: the logo and the screen's name.
    setLogoTitle(m_title);

    QWidget* content = buildScrollingContent();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 14, 12, 20);
    column->setSpacing(0);
    addNameRow(content, column);
    addInfoPanel(content, column);
    // The settings on the left; the readout and the alarms in a column on their right, or
    // under them when the window is too narrow (see rebuild).
    m_sections = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sections->setSpacing(24);
    auto* settingsColumn = new QVBoxLayout;
    settingsColumn->setSpacing(0);
    m_sections->addLayout(settingsColumn);
    // setAlignment() looks the column up among the layout's items, so it must follow addLayout().
    // Top alignment keeps the shorter column at its own height instead of stretching it to match
    // the taller one.
    m_sections->setAlignment(settingsColumn, Qt::AlignTop);
    auto* sideColumn = new QVBoxLayout;
    sideColumn->setSpacing(0);
    m_sections->addLayout(sideColumn);
    m_sections->setAlignment(sideColumn, Qt::AlignTop);
    // The stretch must stay behind the columns: resizeEvent() takes items 0 and 1 to be the two
    // columns.
    m_sections->addStretch();
    column->addLayout(m_sections);
    addSettings(content, settingsColumn);
    addSideColumn(content, sideColumn);
    // Under the settings, so that the two columns end level at the default size.
    addVersionAndRestore(content, settingsColumn);
    column->addStretch();

    // Tab order: top to bottom, left to right.
    QList<QWidget*> order{m_chinese,
                          m_english,
                          m_changes[DigitalRow],
                          m_changes[ProgressRow],
                          m_changes[ChartRow],
                          m_sessionFolder->chooseButton(),
                          m_sessionFolder->openButton()};
    for (RoundedButton* button : m_loggingInterval->buttons())
        order << button;
    // The button exists only when the services offer a stability test; this keeps a null pointer
    // out of the list.
    if (m_stabilityTest)
        order << m_stabilityTest;
    // Restore closes the left column; the side column's controls follow in the order
    // addSideColumn() stacks them.
    order << m_restore;
    for (const ReadoutUnit unit : kReadoutUnits)
        order.append(m_readout->unitButton(unit));
    order << m_readout->setReferenceButton() << m_readout->factorEdit();
    order << m_readout->averaging()->focusOrder();
    order << m_energy->switchButton() << m_alarmSettings->lowField() << m_alarmSettings->highField()
          << m_alarmSettings->nearFullButton();
    for (int field = 0; field < TriggerSettingsPanel::kFieldCount; ++field)
        order << m_triggerSettings->field(TriggerSettingsPanel::Field(field));
    order << m_reconnect->switchButton() << m_addMeter->addButton() << m_addChannel->addButton()
          << m_apiSettings->listenButton() << m_apiSettings->portField()
          << m_apiSettings->tokenField() << m_apiSettings->clearTokenButton()
          << m_scpiSettings->listenButton() << m_scpiSettings->portField()
          << m_mqttSettings->publishButton() << m_mqttSettings->tlsButton();
    for (int field = MqttSettingsPanel::HostField; field < MqttSettingsPanel::kFieldCount; ++field)
        order << m_mqttSettings->field(MqttSettingsPanel::Field(field));
    order << m_mqttSettings->discoveryButton();
    // The widgets in the list exist by now. attach() comes last, as rebuild() dereferences what
    // the steps above created.
    setBodyFocusOrder(order);
    attach();
}

// Returns the widget that holds the whole body, still without a layout. It is created without a
// parent, and setWidget() passes it to the scroll area, which owns it from then on.
QWidget* DeviceInfo::buildScrollingContent() {
    // The body scrolls when the window is too low for it.
    auto* scroll = new QScrollArea(body());
    // Tab goes through the controls; the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width instead of keeping its size hint. With the
    // horizontal bar switched off, the user has no bar to reach anything wider, so resizeEvent()
    // stacks the columns when they do not fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    bodyLayout()->addWidget(scroll);
    return content;
}

void DeviceInfo::addNameRow(QWidget* content, QVBoxLayout* column) {
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    m_deviceNameCaption->setParent(content);
    m_deviceName->setParent(content);
    nameRow->addWidget(m_deviceNameCaption);
    nameRow->addWidget(m_deviceName);
    nameRow->addStretch();
    column->addLayout(nameRow);
    column->addSpacing(10);
}

void DeviceInfo::addInfoPanel(QWidget* content, QVBoxLayout* column) {
    // The identity panel: five caption / value lines.
    m_panel->setParent(content);
    // The height is left to resizeEvent(), which fixes it at a third of the screen's; the width
    // may grow up to the maximum set there.
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* lines = new QVBoxLayout(m_panel);
    lines->setContentsMargins(20, 15, 20, 15);
    lines->setSpacing(0);
    // The labels are created empty; rebuild() fills them by the same index. Stretches go only
    // between lines, so five lines get four.
    for (int line = 0; line < kInfoLines; ++line) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        m_infoCaptions[line] = plainLabel(Theme::font(14), Theme::white70, m_panel);
        // What the meter says may be of any length: elided, the whole text in the tooltip.
        m_infoValues[line] = elidedLabel(Theme::font(14), Theme::primary, m_panel);
        m_infoValues[line]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(m_infoCaptions[line]);
        row->addWidget(m_infoValues[line], 1);
        // The lines share the panel's height evenly.
        if (line > 0)
            lines->addStretch(1);
        lines->addLayout(row);
    }
    column->addWidget(m_panel);
}

// Row numbers index m_rowLabels and must match the texts set in rebuild(): 0 language, 1 to 3
// colours, 4 session folder, 5 logging interval, 6 stability test.
void DeviceInfo::addSettings(QWidget* content, QVBoxLayout* column) {
    column->addSpacing(20);
    m_settingsHeading->setParent(content);
    m_settingsHeading->setIndent(20);
    column->addWidget(m_settingsHeading);
    column->addSpacing(8);

    addSettingsRow(0, {m_chinese, m_english}, content, column);
    // Each language is named in itself and rebuild() leaves these buttons alone, so users can find
    // their own whatever language is in force.
    m_chinese->setAccessibleName(QStringLiteral("简体中文"));
    m_english->setAccessibleName(QStringLiteral("English"));
    connect(m_chinese, &QAbstractButton::clicked, this,
            [this] { switchLanguage(QStringLiteral("zh"), QString()); });
    connect(m_english, &QAbstractButton::clicked, this,
            [this] { switchLanguage(QStringLiteral("en"), QStringLiteral("US")); });

    for (int row = DigitalRow; row <= ChartRow; ++row) {
        // The swatch only shows the colour; it has no action.
        m_swatches[row] = new RoundedButton(QString(), swatchStyle(), content);
        m_swatches[row]->setDisplayOnly();
        m_changes[row] = new RoundedButton(QString(), buttonStyle({100, 40}), content);
        // ColorRow counts from 0 but the language row comes first, hence the shift: ChartRow (2)
        // gets label 3.
        addSettingsRow(row + 1, {m_swatches[row], m_changes[row]}, content, column);
        connect(m_changes[row], &QAbstractButton::clicked, this,
                [this, row] { openColorPage(ColorRow(row)); });
    }

    m_sessionFolder->setMinimumWidth(460);
    m_sessionFolder->setMaximumWidth(760);
    addSettingsRow(4, {m_sessionFolder}, content, column);
    addSettingsRow(5, {m_loggingInterval}, content, column);

    // Without the test neither the button nor label 6 is created; both stay null, and rebuild()
    // checks the button before it uses either.
    if (services().stabilityTest) {
        m_stabilityTest = new RoundedButton(QString(), buttonStyle({120, 40}), content);
        addSettingsRow(6, {m_stabilityTest}, content, column);
        connect(m_stabilityTest, &QAbstractButton::clicked, this, &DeviceInfo::openStabilityTest);
    }
}

// Connected only when services().stabilityTest is set, which is why it is dereferenced here
// without a check. An open dialog is found again as a child of the window and brought to the
// front, so a second click makes no second dialog. WA_DeleteOnClose destroys it on closing, after
// which the next click builds a new one.
void DeviceInfo::openStabilityTest() {
    // One dialog, owned by the window: it stays while the screens change under it.
    QWidget* owner = window();
    auto* dialog = owner->findChild<StabilityTestDialog*>();
    if (!dialog) {
        dialog = new StabilityTestDialog(services().controls, *services().stabilityTest,
                                         services().stabilityReports, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// A settings row: a 140-wide label, then the row's controls.
void DeviceInfo::addSettingsRow(int row, const QList<QWidget*>& controls, QWidget* content,
                                QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    m_rowLabels[row] = plainLabel(Theme::font(13), Theme::white70, content);
    // The same width in each row makes the controls start at one position; the label's text
    // follows in rebuild().
    m_rowLabels[row]->setFixedWidth(140);
    line->addWidget(m_rowLabels[row]);
    for (QWidget* control : controls) {
        control->setParent(content);
        line->addWidget(control);
    }
    line->addStretch();
    column->addLayout(line);
    column->addSpacing(10);
}

// The rows are stacked in the same order as in the constructor's tab order. A new panel needs a
// place in both, and a refresh() call in rebuild() to follow language changes.
void DeviceInfo::addSideColumn(QWidget* content, QVBoxLayout* column) {
    // Level with the settings heading.
    column->addSpacing(20);
    m_readout->setParent(content);
    column->addWidget(m_readout);
    // How the readings add up is shown with the readout rows.
    m_energy->setParent(content);
    column->addWidget(m_energy);
    column->addSpacing(12);
    m_alarmSettings->setParent(content);
    column->addWidget(m_alarmSettings);
    m_triggerSettings->setParent(content);
    column->addWidget(m_triggerSettings);
    m_reconnect->setParent(content);
    column->addWidget(m_reconnect);
    m_addMeter->setParent(content);
    column->addWidget(m_addMeter);
    m_addChannel->setParent(content);
    column->addWidget(m_addChannel);
    m_apiSettings->setParent(content);
    column->addWidget(m_apiSettings);
    m_scpiSettings->setParent(content);
    column->addWidget(m_scpiSettings);
    m_mqttSettings->setParent(content);
    column->addWidget(m_mqttSettings);
    column->addStretch();
}

// Continues the column that addSettings() filled, so it must be called after it. The row's left
// margin of 20 matches the version label's indent.
void DeviceInfo::addVersionAndRestore(QWidget* content, QVBoxLayout* column) {
    m_version->setParent(content);
    m_version->setIndent(20);
    column->addWidget(m_version);
    column->addSpacing(30);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->setContentsMargins(20, 0, 0, 0);
    m_restore->setParent(content);
    restoreRow->addWidget(m_restore);
    restoreRow->addStretch();
    column->addLayout(restoreRow);
    column->addStretch();
    connect(m_restore, &QAbstractButton::clicked, this, &DeviceInfo::restoreDefaults);
}

// Writes the current state into existing widgets and creates none, so it can run repeatedly. The
// texts are fetched from S::current() on each run, which is how a language change reaches the
// labels.
void DeviceInfo::rebuild() {
    const S& s = S::current();
    m_title->setText(s.deviceInfo());
    m_deviceNameCaption->setText(QStringLiteral("   ") + s.deviceName());
    m_deviceName->setText(s.laserPowerMeter());
    m_deviceName->setAccessibleName(spokenName(s.deviceName()));

    // Captions and values are paired by index; a new line needs an entry in both and a larger
    // kInfoLines.
    const QString captions[kInfoLines] = {s.deviceModel(), s.hardwareVersion(), s.firmwareVersion(),
                                          s.serialNo(), s.temperature()};
    const Data& data = services().data;
    const QString values[kInfoLines] = {data.model, data.hwVersion, data.fwVersion,
                                        data.serialNumber, data.temperatureText};
    for (int line = 0; line < kInfoLines; ++line) {
        m_infoCaptions[line]->setText(captions[line] + QStringLiteral("  "));
        setLabelText(m_infoValues[line], values[line]);
        m_infoValues[line]->setAccessibleName(spokenName(captions[line]));
    }

    m_settingsHeading->setText(s.settings());
    const QString five = QStringLiteral("     ");
    m_rowLabels[0]->setText(five + s.language() + QStringLiteral(": "));
    m_rowLabels[1]->setText(five + s.powerDigital() + QStringLiteral(":    "));
    m_rowLabels[2]->setText(five + s.powerProgress() + QStringLiteral(":"));
    m_rowLabels[3]->setText(five + s.powerChart() + QStringLiteral("    "));
    m_rowLabels[4]->setText(five + s.sessionLogs() + QStringLiteral(":"));
    m_rowLabels[5]->setText(five + s.loggingInterval() + QStringLiteral(":"));
    m_sessionFolder->retranslate();
    m_loggingInterval->refresh();
    if (m_stabilityTest) {
        m_rowLabels[6]->setText(five + s.stabilityTest() + QStringLiteral(":"));
        m_stabilityTest->setLabel(s.stabilityTestOpenDialog());
        m_stabilityTest->setAccessibleName(s.stabilityTest() + QLatin1Char(' ') +
                                           s.stabilityTestOpenDialog());
    }
    m_alarmSettings->refresh();
    m_triggerSettings->refresh();
    m_reconnect->refresh();
    m_addMeter->refresh();
    m_addChannel->refresh();
    m_energy->refresh();
    m_apiSettings->refresh();
    m_scpiSettings->refresh();
    m_mqttSettings->refresh();

    const QString rowNames[3] = {s.powerDigital(), s.powerProgress(), s.powerChart()};
    for (int row = DigitalRow; row <= ChartRow; ++row) {
        const std::uint32_t color = colorOfRow(row);
        m_swatches[row]->setBackground(color);
        m_swatches[row]->setLabel(s.currentColor());
        // The change buttons share one word, as do the swatches, so the row's name is put in front
        // to tell them apart for a screen reader.
        m_swatches[row]->setAccessibleName(rowNames[row] + QLatin1Char(' ') + s.currentColor());
        m_swatches[row]->setAccessibleDescription(colorText(color));
        m_changes[row]->setLabel(s.change());
        m_changes[row]->setAccessibleName(rowNames[row] + QLatin1Char(' ') + s.change());
    }

    m_version->setText(s.appVersion() + QStringLiteral("  ") + kAppVersion);
    m_restore->setLabel(s.restore());
    m_readout->refresh();
    update();
}

void DeviceInfo::resizeEvent(QResizeEvent* event) {
    ScreenFrame::resizeEvent(event);
    // As wide as the window less 25 (narrower beside a scroll bar) and a third of its height.
    m_panel->setMinimumWidth(0);
    // For a screen of 1000 by 630 the panel may be 975 wide and is 210 high. The bound of 0
    // matters below a width of 25, where the difference is negative and no valid maximum.
    m_panel->setMaximumWidth(std::max(0, width() - 25));
    m_panel->setFixedHeight(height() / 3);
    // Side by side where both columns fit (with the margins and a scroll bar), else stacked.
    const int both = m_sections->itemAt(0)->sizeHint().width() + m_sections->spacing() +
                     m_sections->itemAt(1)->sizeHint().width();
    // 24 is the content layout's left and right margins of 12 each, so it must follow a change
    // there.
    constexpr int kMarginsAndScrollBar = 24 + 20;
    m_sections->setDirection(both + kMarginsAndScrollBar <= width() ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom);
}

// The order matters: the texts are loaded first, then Data gets the language and renews its label,
// and only then does outerSetState() run.
void DeviceInfo::switchLanguage(const QString& language, const QString& country) {
    // The load is complete on return, so the steps below already see the new texts.
    S::load(language, country);
    services().data.setLanguage(language);
    services().data.initRefreshLabel();
    outerSetState();
    // Windows of their own (replay windows) follow through Qt's language-change event.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window())
            continue;
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers before it returns and takes no ownership, so the event can live on
        // the stack. Each window gets a fresh one, without the accepted state left by the last.
        QCoreApplication::sendEvent(top, &change);
    }
}

// The row indexes both the titles and kColorKeys, so it must be 0 to 2. The page starts without a
// parent: it goes to the main window through pushPage(), or else this screen adopts it below.
void DeviceInfo::openColorPage(ColorRow row) {
    const S& s = S::current();
    const QString titles[3] = {s.selectDigitalColor(), s.selectProgressColor(),
                               s.selectChartColor()};
    auto* page = new ChangeColor(services().data, titles[row], kColorKeys[row]);
    if (auto* mainWindow = qobject_cast<MainWindow*>(window())) {
        mainWindow->pushPage(page);
        return;
    }
    // Shown on its own (no program window): cover this screen.
    page->setParent(this);
    page->setGeometry(rect());
    // setParent() leaves a widget hidden, so show() is needed; raise() then puts the page above
    // the screen's other children.
    page->show();
    page->raise();
}

// The reconnect choice is reset by its own row, apart from what Controls restores. Both steps come
// before outerSetState(), so that a refresh finds the defaults in place.
void DeviceInfo::restoreDefaults() {
    services().controls.restoreDefaults();
    m_reconnect->restoreDefault();
    outerSetState();
}
