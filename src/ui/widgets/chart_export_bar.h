#pragma once
#include <QWidget>
#include <functional>

class ChartExplorer;
class IconButton;
class UserFiles;

// The small icon buttons beside a ChartExplorer: the histogram on or off, then the ones that
// save what it shows: PNG at the screen's size and at double size, the visible points as CSV,
// and the image to the clipboard. The file name is asked
// for with the save dialog of `files`, proposing `defaultName()` (without extension).
class ChartExportBar : public QWidget {
    Q_OBJECT
public:
    ChartExportBar(ChartExplorer& explorer, std::function<QString()> defaultName, UserFiles& files,
                   QWidget* parent = nullptr);

    [[nodiscard]] QList<QWidget*> focusOrder() const;
    [[nodiscard]] IconButton* histogramButton() const { return m_histogram; }
    [[nodiscard]] IconButton* pngButton() const { return m_png; }
    [[nodiscard]] IconButton* png2xButton() const { return m_png2x; }
    [[nodiscard]] IconButton* csvButton() const { return m_csv; }
    [[nodiscard]] IconButton* copyButton() const { return m_copy; }
    // The tooltips in the current language.
    void refresh();

    // The corner buttons' look: an icon only, no box.
    [[nodiscard]] static IconButton* cornerButton(char16_t icon, QWidget* parent);

signals:
    // A file could not be written; the text says which and why.
    void failed(const QString& text);

private:
    // The histogram button lit while the explorer shows one.
    void showHistogramState();
    void save(const QString& extension, const std::function<bool(const QString&, QString*)>& write);

    ChartExplorer& m_explorer;
    std::function<QString()> m_defaultName;
    UserFiles& m_files;
    IconButton* m_histogram;
    IconButton* m_png;
    IconButton* m_png2x;
    IconButton* m_csv;
    IconButton* m_copy;
};
