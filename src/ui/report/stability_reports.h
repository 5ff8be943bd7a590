#pragma once
#include "report/stability_report.h"

#include <QObject>
#include <optional>

class StabilityTest;
class UserMessages;

// Saves the report of every stability test that ends, whether or not its dialog is open, and
// tells the user in the message bar where it went (or why it could not be saved).
class StabilityReports final : public QObject {
    Q_OBJECT
public:
    StabilityReports(StabilityTest& test, UserMessages& messages, QObject* parent = nullptr);

    // The files of the last report saved; nullopt before the first (or when the last failed).
    [[nodiscard]] const std::optional<stabilityreport::Files>& last() const { return m_last; }

signals:
    // A report was saved (or failed): last() tells which.
    void saved();

private:
    void save();

    StabilityTest& m_test;
    UserMessages& m_messages;
    std::optional<stabilityreport::Files> m_last;
};
