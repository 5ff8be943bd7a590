/*
 * Runs a scan through the meter set and turns its answers into a sorted list from which one meter
 * is added. Each scanFound goes through addFound() into m_found, and fillList() rebuilds the rows
 * from it; scanEnded() then settles the status. The user's pick lives in m_chosen as an address,
 * so it survives the rebuilding of rows, and m_status holds which message refresh() shows. Closing
 * or destroying the dialog ends the scan.
 */
#include "screens/add_meter_dialog.h"
#include "ble_manage.h"
#include "ble_matching.h"
#include "l10n.h"
#include "meter_set.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
enum Column { NameColumn, AddressColumn, SignalColumn, kColumns };
} // namespace

AddMeterDialog::AddMeterDialog(MeterSet& meters, QWidget* parent)
    : QDialog(parent), m_meters(&meters), m_statusLabel(new QLabel(this)),
      m_list(new QTreeWidget(this)), m_labelCaption(new QLabel(this)), m_label(new QLineEdit(this)),
      m_scanAgain(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 36}), this)),
      m_connect(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 36}), this)),
      m_cancel(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 36}), this)) {
    const S& s = S::current();
    Theme::useDialogBackground(*this);
    setWindowTitle(s.addMeter());

    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    m_list->setColumnCount(kColumns);
    m_list->setHeaderLabels({s.addMeterName(), s.addMeterAddress(), s.addMeterSignal()});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(AddressColumn, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(SignalColumn, QHeaderView::ResizeToContents);
    m_list->setAccessibleName(s.addMeter());
    m_list->setMinimumSize(440, 160);
    m_labelCaption->setText(s.addMeterLabel());
    m_labelCaption->setTextFormat(Qt::PlainText);
    m_labelCaption->setBuddy(m_label);
    m_label->setMaxLength(int(MeterSet::kMaxLabelLength));
    m_label->setAccessibleName(s.addMeterLabel());
    m_scanAgain->setLabel(s.addMeterScanAgain());
    m_connect->setLabel(s.addMeterConnect());
    m_cancel->setLabel(s.cancel());

    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(m_labelCaption);
    labelRow->addWidget(m_label, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_scanAgain);
    buttons->addStretch();
    buttons->addWidget(m_connect);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(m_statusLabel);
    column->addWidget(m_list, 1);
    column->addLayout(labelRow);
    column->addLayout(buttons);
    QWidget* const order[] = {m_list, m_label, m_scanAgain, m_connect, m_cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_scanAgain, &QAbstractButton::clicked, this, &AddMeterDialog::scanAgain);
    connect(m_connect, &QAbstractButton::clicked, this, &AddMeterDialog::connectPicked);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter on a meter of the list, or a double click, adds it.
    connect(m_list, &QTreeWidget::itemActivated, this, &AddMeterDialog::connectPicked);
    connect(m_label, &QLineEdit::returnPressed, this, &AddMeterDialog::connectPicked);
    // The list is refilled with its signals blocked: what comes through is the user's pick.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        m_chosen = pickedAddress();
        refresh();
    });
    connect(&meters, &MeterSet::scanFound, this, &AddMeterDialog::addFound);
    connect(&meters, &MeterSet::scanEnded, this, &AddMeterDialog::scanEnded);
    connect(&meters, &MeterSet::metersChanged, this, &AddMeterDialog::refresh);
    m_list->setFocus();
    // Comes last, so that the signals are connected before the scan can report anything.
    scanAgain();
}

// Covers a dialog deleted without being closed, as when its parent window goes; stopScan() does
// nothing when no scan runs.
AddMeterDialog::~AddMeterDialog() {
    stopScan();
}

// accept(), reject() and the window's close button all pass through here, so one override stops
// the scan for each way of closing.
void AddMeterDialog::done(int result) {
    stopScan();
    QDialog::done(result);
}

void AddMeterDialog::stopScan() {
    if (m_meters && m_meters->isScanning())
        m_meters->stopScan();
}

void AddMeterDialog::scanAgain() {
    if (!m_meters)
        return;
    m_found.clear();
    m_chosen.clear();
    fillList();
    // With no room left the list stays empty and no scan starts.
    if (m_meters->count() >= MeterSet::kMaxMeters) {
        setStatus(Status::Full);
        return;
    }
    // Started before the status is set, because refresh() asks isScanning() when it decides
    // whether the scan button is enabled.
    m_meters->startScan(BleManager::kScanDurationMs);
    setStatus(Status::Scanning);
}

// Keeps one entry per address: a repeated report replaces the old name and signal and may move the
// row. A at -70 dBm, then B at -55 gives B, A; B again at -80 gives A, B.
void AddMeterDialog::addFound(const ScanResult& meter) {
    const auto same = [&meter](const ScanResult& known) {
        return blelink::sameAddress(known.address, meter.address);
    };
    if (const auto known = std::find_if(m_found.begin(), m_found.end(), same);
        known != m_found.end())
        *known = meter;
    else
        m_found << meter;
    // Strongest first; equals keep the order in which they came.
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const ScanResult& a, const ScanResult& b) { return a.rssi > b.rssi; });
    fillList();
}

// Only a dialog still showing the scanning text gets the outcome. A refusal shown meanwhile, such
// as Taken, stays, and refresh() just updates the buttons.
void AddMeterDialog::scanEnded() {
    if (m_status == Status::Scanning)
        setStatus(m_found.isEmpty() ? Status::NoneFound : Status::Pick);
    else
        refresh();
}

// Blocking the list's signals keeps the rebuild from reaching the selection slot, which would
// store the automatic pick in m_chosen as if the user had made it; from then on a stronger meter
// could not take over. That slot also calls refresh(), so it is called by hand at the end.
void AddMeterDialog::fillList() {
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    QTreeWidgetItem* picked = nullptr;
    for (const ScanResult& meter : m_found) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(NameColumn, meter.name);
        item->setText(AddressColumn, meter.address);
        item->setText(SignalColumn, QStringLiteral("%1 dBm").arg(meter.rssi));
        item->setTextAlignment(SignalColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(AddressColumn, Qt::UserRole, meter.address);
        if (!picked && !m_chosen.isEmpty() && blelink::sameAddress(meter.address, m_chosen))
            picked = item;
    }
    // The strongest is picked until the user picks another.
    if (!picked)
        picked = m_list->topLevelItem(0);
    // The first row is null when nothing was found; then no row is current and pickedAddress()
    // returns an empty string.
    if (picked)
        m_list->setCurrentItem(picked);
    refresh();
}

// Being current isn't enough: Ctrl+click can deselect the current row, and then nothing counts as
// picked. The address comes from the item's data, not from the text on show.
QString AddMeterDialog::pickedAddress() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->data(AddressColumn, Qt::UserRole).toString()
                                      : QString();
}

// Return in the name field gets here even while the button is greyed out, perhaps with an empty
// address, so add() is left to refuse and each refusal maps to a status.
void AddMeterDialog::connectPicked() {
    if (!m_meters)
        return;
    switch (m_meters->add(pickedAddress(), m_label->text())) {
    case MeterSet::AddResult::Added:
        accept();
        return;
    case MeterSet::AddResult::Full:
        setStatus(Status::Full);
        return;
    case MeterSet::AddResult::AddressTaken:
        setStatus(Status::Taken);
        return;
    case MeterSet::AddResult::NoAddress:
        setStatus(Status::NoPick);
        return;
    }
}

void AddMeterDialog::setStatus(Status status) {
    m_status = status;
    refresh();
}

QString AddMeterDialog::statusText() const {
    return m_statusLabel->text();
}

void AddMeterDialog::refresh() {
    const S& s = S::current();
    switch (m_status) {
    case Status::Scanning:
        m_statusLabel->setText(s.addMeterScanning());
        break;
    case Status::Pick:
        m_statusLabel->setText(s.addMeterPick());
        break;
    case Status::NoneFound:
        m_statusLabel->setText(s.addMeterNoneFound());
        break;
    case Status::Full:
        m_statusLabel->setText(s.addMeterFull().arg(MeterSet::kMaxMeters));
        break;
    case Status::Taken:
        m_statusLabel->setText(s.addMeterTaken());
        break;
    case Status::NoPick:
        m_statusLabel->setText(s.addMeterNoPick());
        break;
    }
    const bool scanning = m_meters && m_meters->isScanning();
    // A destroyed meter set counts as full, which disables both buttons. Connecting doesn't wait
    // for the scan to end: a meter can be added as soon as it is listed.
    const bool full = !m_meters || m_meters->count() >= MeterSet::kMaxMeters;
    m_scanAgain->setEnabled(!scanning && !full);
    m_connect->setEnabled(!full && !pickedAddress().isEmpty());
}
