/*
 * Lets the user set up, start, stop and follow a stability test. Requests go through Controls,
 * while progress and state are read from the StabilityTest, whose changed() signal runs refresh().
 * The optional StabilityReports supplies the saved report and triggers the same refresh when one
 * is written. Only the last refusal to start is remembered in the dialog itself, because the
 * test's own state doesn't show it.
 */
#include "screens/stability_test_dialog.h"

#include "controls.h"
#include "l10n.h"
#include "report/stability_reports.h"
#include "stability_test.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The bar counts whole steps, so the fraction done is scaled by this: 0.25 becomes step 250.
constexpr int kProgressSteps = 1000;

QSpinBox* secondsField(int least, int most, int value, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    // The range must come before the value: a new spin box ends at 99 and would cut a larger
    // default down to that.
    field->setRange(least, most);
    field->setValue(value);
    field->setAccelerated(true);
    return field;
}
} // namespace

StabilityTestDialog::StabilityTestDialog(Controls& controls, StabilityTest& test,
                                         StabilityReports* reports, QWidget* parent)
    : QDialog(parent), m_controls(controls), m_test(test), m_reports(reports),
      m_openReport([](const QString& path) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
      }) {
    Theme::useDialogBackground(*this);
    // The fields start from the default values of the settings type, so these are defined in one
    // place.
    const StabilityTestSettings defaults;
    m_warmUp = secondsField(0, StabilityTestSettings::kMaxWarmUpS, defaults.warmUpS, this);
    // A test must measure for at least a second, while the warm-up and the interval may be 0.
    m_duration = secondsField(1, StabilityTestSettings::kMaxDurationS, defaults.durationS, this);
    m_interval = secondsField(0, StabilityTestSettings::kMaxIntervalS, defaults.intervalS, this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setTextVisible(false);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_timeLeft = new QLabel(this);
    const RoundedButton::Style style = RoundedButton::settingsStyle({120, 36});
    m_start = new RoundedButton(QString(), style, this);
    m_stop = new RoundedButton(QString(), style, this);
    m_openButton = new RoundedButton(QString(), style, this);
    m_warmUpLabel = new QLabel(this);
    m_durationLabel = new QLabel(this);
    m_intervalLabel = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(m_warmUpLabel, m_warmUp);
    form->addRow(m_durationLabel, m_duration);
    form->addRow(m_intervalLabel, m_interval);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_openButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addLayout(form);
    column->addWidget(m_progress);
    column->addWidget(m_timeLeft);
    column->addWidget(m_status);
    column->addLayout(buttons);
    // The Tab order follows the screen from top to bottom, with each control linked to the one
    // before it.
    QWidget* const order[] = {m_warmUp, m_duration, m_interval, m_start, m_stop, m_openButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_start, &QAbstractButton::clicked, this, &StabilityTestDialog::start);
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_controls.stopStabilityTest(); });
    connect(m_openButton, &QAbstractButton::clicked, this, [this] {
        // The reports object may be null and may hold no report yet, so both are checked before
        // the path is read.
        if (m_reports && m_reports->last())
            m_openReport(m_reports->last()->pdf);
    });
    connect(&m_test, &StabilityTest::changed, this, &StabilityTestDialog::refresh);
    // A saved report has its own signal, which enables the open button and adds the path without
    // waiting for the test to change again.
    if (m_reports)
        connect(m_reports, &StabilityReports::saved, this, &StabilityTestDialog::refresh);
    // Needs all the widgets above, since it sets their texts and ends in refresh().
    retranslate();
    m_warmUp->setFocus();
}

void StabilityTestDialog::changeEvent(QEvent* event) {
    // Texts set in code don't follow a language change by themselves, so an open dialog has to
    // write them again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void StabilityTestDialog::retranslate() {
    const S& s = S::current();
    setWindowTitle(s.stabilityTest());
    m_warmUpLabel->setText(s.stabilityTestWarmUp());
    m_durationLabel->setText(s.stabilityTestDuration());
    m_intervalLabel->setText(s.stabilityTestInterval());
    // " s" in the current language, from the "%1 s" text.
    for (QSpinBox* field : {m_warmUp, m_duration, m_interval})
        field->setSuffix(s.stabilitySeconds().arg(QString()));
    // A spin box shows this text in place of its minimum. It stands for an interval of 0, so the
    // field's range must keep starting there.
    m_interval->setSpecialValueText(s.stabilityTestEveryReading());
    m_start->setLabel(s.stabilityTestStart());
    m_stop->setLabel(s.stabilityTestStop());
    m_openButton->setLabel(s.stabilityTestOpenReport());
    m_start->setAccessibleName(s.stabilityTest() + QLatin1Char(' ') + s.stabilityTestStart());
    m_stop->setAccessibleName(s.stabilityTest() + QLatin1Char(' ') + s.stabilityTestStop());
    refresh();
}

void StabilityTestDialog::start() {
    // The values are matched by position, so their order must follow the fields of
    // StabilityTestSettings: warm-up, duration, interval.
    const StabilityTestSettings settings{m_warmUp->value(), m_duration->value(),
                                         m_interval->value()};
    const Controls::Result result = m_controls.startStabilityTest(settings);
    // Set before refresh(), which turns it into the status text. Only a missing connection is
    // remembered; any other outcome clears an earlier refusal.
    m_refusal = result.outcome == Controls::Outcome::NotConnected ? Refusal::NoLink : Refusal::None;
    refresh();
    // refresh() has just disabled the start button, so the focus moves to the button that is
    // useful now. After a refusal it stays where it was.
    if (m_test.running())
        m_stop->setFocus();
}

QString StabilityTestDialog::clockText(qint64 milliseconds) {
    // Rounds up, so the clock reaches 00:00 only when no time is left: 1 ms and 1000 ms both give
    // 1 s, 1001 ms gives 2 s.
    const qint64 seconds = (milliseconds + 999) / 1000;
    const qint64 h = seconds / 3600;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString minutesSeconds = two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
    // Hours appear only when there are any: 59 s reads "00:59" and 3661 s reads "1:01:01".
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(minutesSeconds) : minutesSeconds;
}

QString StabilityTestDialog::statusText() const {
    return m_status->text();
}

QString StabilityTestDialog::timeLeftText() const {
    return m_timeLeft->text();
}

// Derives every control's state and text from the test and the reports, so it can be called at any
// time and in any state. The settings are locked during a run, when changing them would have no
// effect on the test already started.
void StabilityTestDialog::refresh() {
    const S& s = S::current();
    const bool running = m_test.running();
    for (QSpinBox* field : {m_warmUp, m_duration, m_interval})
        field->setEnabled(!running);
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // Also guards the path read further down, where last() is dereferenced without another check.
    const bool report = m_reports && m_reports->last().has_value();
    m_openButton->setEnabled(report);
    m_progress->setValue(int(m_test.progress() * kProgressSteps));
    m_timeLeft->setText(running ? s.stabilityTestTimeLeft().arg(clockText(m_test.timeLeftMs()))
                                : QString());
    QString status;
    switch (m_test.state()) {
    case StabilityTest::State::Idle:
        status = s.stabilityTestReady();
        break;
    case StabilityTest::State::WarmingUp:
        status = s.stabilityTestWarmingUp();
        break;
    case StabilityTest::State::Measuring:
        status = s.stabilityTestMeasuring().arg(m_test.measuredCount());
        break;
    case StabilityTest::State::Done:
    case StabilityTest::State::StoppedEarly:
        if (m_test.lastResult())
            status = stabilityreport::endText(m_test.lastResult()->end);
        if (report)
            status += QLatin1Char('\n') + s.stabilityTestReportSaved().arg(
                                              QDir::toNativeSeparators(m_reports->last()->pdf));
        break;
    }
    // A running test drops an old refusal, so it can't reappear when the test ends. Otherwise a
    // refusal replaces the whole status text, including the result of an earlier test.
    if (running)
        m_refusal = Refusal::None;
    else if (m_refusal == Refusal::NoLink)
        status = s.stabilityTestNoLink();
    m_status->setText(status);
}
