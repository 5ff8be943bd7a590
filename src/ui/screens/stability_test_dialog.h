#pragma once
#include <QDialog>
#include <functional>

class Controls;
class QLabel;
class QProgressBar;
class QSpinBox;
class RoundedButton;
class StabilityReports;
class StabilityTest;

// The guided stability test: its warm-up, duration and interval, Start and Stop, a progress
// bar with the time left, and the last report to open. The test goes on when the dialog is
// closed (Esc); its report is saved all the same.
class StabilityTestDialog final : public QDialog {
    Q_OBJECT
public:
    // `reports` may be null (no report to open).
    StabilityTestDialog(Controls& controls, StabilityTest& test, StabilityReports* reports,
                        QWidget* parent = nullptr);

    // Opens a report file; the desktop's viewer unless a test sets another.
    void setReportOpener(std::function<bool(const QString&)> opener) {
        m_openReport = std::move(opener);
    }

    [[nodiscard]] QSpinBox* warmUpField() const { return m_warmUp; }
    [[nodiscard]] QSpinBox* durationField() const { return m_duration; }
    [[nodiscard]] QSpinBox* intervalField() const { return m_interval; }
    [[nodiscard]] RoundedButton* startButton() const { return m_start; }
    [[nodiscard]] RoundedButton* stopButton() const { return m_stop; }
    [[nodiscard]] RoundedButton* openReportButton() const { return m_openButton; }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString timeLeftText() const;

    // "1:02:03" or "02:03".
    [[nodiscard]] static QString clockText(qint64 milliseconds);

protected:
    // A language switch on the Device screen shows the texts in the new language.
    void changeEvent(QEvent* event) override;

private:
    void start();
    void refresh();
    void retranslate();

    Controls& m_controls;
    StabilityTest& m_test;
    StabilityReports* m_reports;
    QLabel* m_warmUpLabel;
    QLabel* m_durationLabel;
    QLabel* m_intervalLabel;
    QSpinBox* m_warmUp;
    QSpinBox* m_duration;
    QSpinBox* m_interval;
    QProgressBar* m_progress;
    QLabel* m_status;
    QLabel* m_timeLeft;
    RoundedButton* m_start;
    RoundedButton* m_stop;
    RoundedButton* m_openButton;
    // Why Start was refused, until a test runs.
    enum class Refusal { None, NoLink };
    Refusal m_refusal = Refusal::None;
    std::function<bool(const QString&)> m_openReport;
};
