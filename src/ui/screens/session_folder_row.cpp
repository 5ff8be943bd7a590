/*
 * Shows where the session logs go and lets the user change or open that folder. The session log
 * owns the path: showPath reads it back from there on each resize, language change and new choice,
 * so the row keeps no copy that could go stale. A choice goes first to the session log, then to
 * the store, then to the label. The two dialogs sit behind function members that can be replaced.
 */
#include "screens/session_folder_row.h"
#include "l10n.h"
#include "logging.h"
#include "safe_file.h"
#include "session_folder.h"
#include "session_log.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

namespace {
RoundedButton::Style buttonStyle() {
    return RoundedButton::settingsStyle();
}
} // namespace

SessionFolderRow::SessionFolderRow(SessionLog& sessionLog, KeyValueStore& store, QWidget* parent)
    : QWidget(parent), m_sessionLog(sessionLog), m_store(store),
      m_path(plainLabel(Theme::font(13), Theme::primary, this)),
      m_choose(new RoundedButton(QString(), buttonStyle(), this)),
      m_open(new RoundedButton(QString(), buttonStyle(), this)),
      m_chooseFolder([this](const QString& current) {
          // The title is looked up at each call, so it follows a language change without the
          // chooser being set again.
          return QFileDialog::getExistingDirectory(this, S::current().sessionLogs(), current);
      }),
      m_openFolder([](const QString& folder) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      }) {
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setMinimumWidth(120);
    // The label's text must not ask for width: a long path would stretch the row, and elided text
    // would feed back into the width it was cut for.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(m_path, 1);
    line->addWidget(m_choose);
    line->addWidget(m_open);
    connect(m_choose, &QAbstractButton::clicked, this, &SessionFolderRow::choose);
    connect(m_open, &QAbstractButton::clicked, this, &SessionFolderRow::open);
    // Fills in the button texts left empty above, so it needs the widgets to exist.
    retranslate();
}

void SessionFolderRow::retranslate() {
    const S& s = S::current();
    m_choose->setLabel(s.chooseFolder());
    m_choose->setAccessibleName(s.sessionLogs() + QLatin1Char(' ') + s.chooseFolder());
    m_open->setLabel(s.openFolder());
    m_open->setAccessibleName(s.sessionLogs() + QLatin1Char(' ') + s.openFolder());
    m_path->setAccessibleName(s.sessionLogs());
    showPath();
}

void SessionFolderRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showPath();
}

void SessionFolderRow::choose() {
    const QString chosen = m_chooseFolder(m_sessionLog.directory());
    // Cancelling leaves both the session log and the store as they were.
    if (chosen.isEmpty())
        return;
    // Absolute and without dot parts: /data/logs/../runs becomes /data/runs.
    const QString folder = QDir::cleanPath(QDir(chosen).absolutePath());
    // The run under way stays in its file; the next run starts in the new folder.
    m_sessionLog.setDirectory(folder);
    // A failed save is only logged; the new folder is already set in the session log.
    if (!session_folder::save(m_store, folder))
        qCWarning(lcSettings) << "could not save the session folder" << folder;
    showPath();
}

void SessionFolderRow::open() {
    const QString folder = m_sessionLog.directory();
    (void)safe_file::makeOwnerOnlyPath(folder);
    if (!m_openFolder(folder))
        qCWarning(lcRecording) << "could not open the session folder" << folder;
}

void SessionFolderRow::showPath() {
    const QString folder = QDir::toNativeSeparators(m_sessionLog.directory());
    // Long paths lose their middle: the start says where, the end which folder.
    m_path->setText(
        m_path->fontMetrics().elidedText(folder, Qt::ElideMiddle, std::max(0, m_path->width())));
    m_path->setToolTip(folder);
}
