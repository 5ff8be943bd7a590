/*
 * Writes the report of a finished stability test: finished runs save(), which writes the last
 * result to files, keeps or clears the record of them, tells the user and then emits saved().
 */
#include "report/stability_reports.h"

#include "l10n.h"
#include "stability_test.h"
#include "user_messages.h"

#include <QDir>

StabilityReports::StabilityReports(StabilityTest& test, UserMessages& messages, QObject* parent)
    : QObject(parent), m_test(test), m_messages(messages) {
    connect(&m_test, &StabilityTest::finished, this, &StabilityReports::save);
}

void StabilityReports::save() {
    if (!m_test.lastResult())
        return;
    stabilityreport::Files files;
    QString error;
    if (stabilityreport::write(*m_test.lastResult(), &files, &error)) {
        m_last = files;
        m_messages.tell(
            S::current().stabilityTestReportSaved().arg(QDir::toNativeSeparators(files.pdf)));
    } else {
        // Drops the earlier files, so that last() can't pass them off as this result's.
        m_last.reset();
        m_messages.tell(S::current().stabilityTestReportFailed().arg(error));
    }
    emit saved();
}
