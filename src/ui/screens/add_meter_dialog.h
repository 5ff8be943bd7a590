#pragma once
#include "ble_central.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class MeterSet;
class QLabel;
class QLineEdit;
class QTreeWidget;
class RoundedButton;

// Finds a meter to read beside the others and adds it: it scans while open (as long as the
// connect button's scan), lists the meters found with their address and signal strength,
// strongest first, and adds the one picked, with the name typed if any. Closing it stops the
// scan.
class AddMeterDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AddMeterDialog(MeterSet& meters, QWidget* parent = nullptr);
    ~AddMeterDialog() override;

    // Forgets what was found and looks again.
    void scanAgain();
    // Adds the meter picked in the list; closes on success, else says why.
    void connectPicked();

    // What the list shows, top to bottom.
    [[nodiscard]] const QList<ScanResult>& found() const { return m_found; }
    [[nodiscard]] QTreeWidget* list() const { return m_list; }
    [[nodiscard]] QLineEdit* labelField() const { return m_label; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] RoundedButton* scanAgainButton() const { return m_scanAgain; }
    [[nodiscard]] RoundedButton* connectButton() const { return m_connect; }
    [[nodiscard]] RoundedButton* cancelButton() const { return m_cancel; }

    void done(int result) override;

private:
    enum class Status { Scanning, Pick, NoneFound, Full, Taken, NoPick };
    void addFound(const ScanResult& meter);
    void scanEnded();
    void fillList();
    [[nodiscard]] QString pickedAddress() const;
    void setStatus(Status status);
    void refresh();
    void stopScan();

    QPointer<MeterSet> m_meters;
    QList<ScanResult> m_found;
    // The meter the user picked in the list; empty: the strongest is picked.
    QString m_chosen;
    Status m_status = Status::Scanning;
    QLabel* m_statusLabel;
    QTreeWidget* m_list;
    QLabel* m_labelCaption;
    QLineEdit* m_label;
    RoundedButton* m_scanAgain;
    RoundedButton* m_connect;
    RoundedButton* m_cancel;
};
