/*
 * Connects a row of icon buttons to a chart explorer, which does the actual drawing and writing.
 * The histogram button sends its state to the explorer and takes it back through the explorer's
 * signal, so both agree whoever made the change. The file buttons share one path: build a proposed
 * name, ask for the file, run the button's own writer, and emit failed if that writer returns
 * false. The copy button goes straight to the explorer.
 */
#include "widgets/chart_export_bar.h"

#include "chart/chart_explorer.h"
#include "chart/chart_marks.h"
#include "l10n.h"
#include "user_files.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcExportBar, "korva.ui.export")

namespace {
constexpr int kCornerSize = 24;
constexpr int kCornerIconSize = 20;
constexpr std::uint32_t kCornerColor = 0xFFBDBDBD;
} // namespace

IconButton* ChartExportBar::cornerButton(char16_t icon, QWidget* parent) {
    IconButton::Style style;
    style.size = QSize(kCornerSize, kCornerSize);
    style.radius = 4;
    style.iconSize = kCornerIconSize;
    auto* button = new IconButton(icon, style, parent);
    button->setFixedSize(style.size);
    button->setColor(kCornerColor);
    return button;
}

ChartExportBar::ChartExportBar(ChartExplorer& explorer, std::function<QString()> defaultName,
                               UserFiles& files, QWidget* parent)
    : QWidget(parent), m_explorer(explorer), m_defaultName(std::move(defaultName)), m_files(files),
      m_histogram(cornerButton(MaterialIcon::barChart, this)),
      m_png(cornerButton(MaterialIcon::image, this)), m_png2x(cornerButton(MaterialIcon::hd, this)),
      m_csv(cornerButton(MaterialIcon::tableChart, this)),
      m_copy(cornerButton(MaterialIcon::contentCopy, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The row is filled from focusOrder(), so the order on screen and the order given for the
    // keyboard cannot drift apart.
    for (QWidget* button : focusOrder())
        row->addWidget(button);
    m_histogram->setCheckable(true);
    // Listens to clicked, which setChecked() does not emit: when showHistogramState() updates the
    // button, the explorer is not called again.
    connect(m_histogram, &QAbstractButton::clicked, this,
            [this](bool on) { m_explorer.setHistogramShown(on); });
    connect(&m_explorer, &ChartExplorer::histogramShownChanged, this,
            &ChartExportBar::showHistogramState);
    connect(m_png, &QAbstractButton::clicked, this, [this] {
        save(QStringLiteral("png"), [this](const QString& path, QString* error) {
            return m_explorer.exportPng(path, 1.0, error);
        });
    });
    connect(m_png2x, &QAbstractButton::clicked, this, [this] {
        save(QStringLiteral("png"), [this](const QString& path, QString* error) {
            return m_explorer.exportPng(path, 2.0, error);
        });
    });
    connect(m_csv, &QAbstractButton::clicked, this, [this] {
        save(QStringLiteral("csv"), [this](const QString& path, QString* error) {
            return m_explorer.exportCsv(path, error);
        });
    });
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_explorer.copyImageToClipboard(); });
    refresh();
    showHistogramState();
}

void ChartExportBar::showHistogramState() {
    const bool on = m_explorer.histogramShown();
    m_histogram->setChecked(on);
    // Lit in the marks' amber while the histogram shows.
    m_histogram->setColor(on ? chartmarks::kLabelColor : kCornerColor);
}

QList<QWidget*> ChartExportBar::focusOrder() const {
    return {m_histogram, m_png, m_png2x, m_csv, m_copy};
}

// The buttons carry no visible text, so one string serves as both the tooltip and the accessible
// name. Call it again after a language change.
void ChartExportBar::refresh() {
    const S& s = S::current();
    const QList<QPair<IconButton*, QString>> texts{{m_histogram, s.chartHistogram()},
                                                   {m_png, s.chartExportPng()},
                                                   {m_png2x, s.chartExportPng2x()},
                                                   {m_csv, s.chartExportCsv()},
                                                   {m_copy, s.chartCopyImage()}};
    for (const auto& [button, text] : texts) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    }
}

void ChartExportBar::save(const QString& extension,
                          const std::function<bool(const QString&, QString*)>& write) {
    // Falls back to the home folder when the platform reports no documents folder, so the proposal
    // is never a bare file name.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The name is asked for at each save, so it can differ from one click to the next. A default
    // name of "run" with "png" proposes run.png under the filter "PNG (*.png)".
    const QString proposed = QDir(folder).filePath(m_defaultName() + QLatin1Char('.') + extension);
    const QString filter = QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
    const QString path = m_files.saveFileName(window(), proposed, filter);
    // A cancelled dialog ends here quietly: nothing is written and failed is not emitted.
    if (path.isEmpty())
        return;
    QString error;
    if (write(path, &error))
        return;
    qCWarning(lcExportBar).noquote() << "could not save" << path << ":" << error;
    // Path and reason go in as one argument, so a "%1" inside a file name is not taken for a
    // placeholder.
    emit failed(
        S::current().exportFailed().arg(path + QStringLiteral(" (") + error + QLatin1Char(')')));
}
