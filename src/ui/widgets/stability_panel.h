#pragma once
#include "stability_texts.h"

#include <QWidget>
#include <array>

class Data;
class ReadingFigures;
class RoundedButton;

// A compact table of the stability figures: a caption row (the title with the table's unit,
// then count, mean, deviation, RSD, peak-to-peak, minimum, maximum; a column in another unit
// says its own), the current run and the chosen
// window, right-aligned, in the readout's unit. The window's row label is a button that steps
// through 10 s, 60 s and 10 min; while the window is longer than the readings so far its row is
// dimmed and its tooltip says so. Narrower than it asks, the columns shrink and long figures are
// elided; the tooltip of a figure holds its whole text.
class StabilityPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFigures = 7;
    enum Row { RunRow = 0, WindowRow = 1 };

    // `data` gives the readout's unit.
    StabilityPanel(ReadingFigures& figures, const Data& data, QWidget* parent = nullptr);
    // Reads the figures (the window as of now) and the texts of the current language.
    void refresh();

    // The whole text of a figure (0 count ... 6 maximum) and what is painted of it.
    [[nodiscard]] QString figureText(Row row, int figure) const;
    [[nodiscard]] QString shownText(Row row, int figure) const;
    [[nodiscard]] RoundedButton* windowButton() const { return m_windowButton; }
    // The caption of a figure's column, with its unit: "Mean (mW)".
    [[nodiscard]] QString caption(int figure) const { return m_captions[std::size_t(figure)]; }
    [[nodiscard]] QString shownCaption(int figure) const;
    // "Stability (W)": the table's unit.
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] bool windowFilling() const { return m_filling; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The x of each column's left edge and its width at the current widget width.
    struct Column {
        int left;
        int width;
    };
    // The columns at the current width and row label; measuring texts is slow and the panel
    // repaints with every reading, so they are kept until either changes.
    struct Layout {
        int width = -1;
        QString runLabel;
        std::array<QString, kFigures> captions;
        std::array<int, kFigures> whole{};
        std::array<int, kFigures> figuresWhole{};
        int labelColumn = 0;
        std::array<Column, kFigures> columns{};
    };
    [[nodiscard]] const Layout& layout() const;
    [[nodiscard]] int labelColumnWidth() const;
    [[nodiscard]] QRect cellRect(int row, int figure) const;
    void stepWindow();

    ReadingFigures& m_figures;
    const Data& m_data;
    RoundedButton* m_windowButton;
    std::array<QString, kFigures> m_captions;
    // Each column's least width that shows its caption and its figures whole, and its figures
    // alone (a caption is cut before a figure).
    std::array<int, kFigures> m_whole{};
    std::array<int, kFigures> m_figuresWhole{};
    std::array<StabilityTexts, 2> m_texts;
    QString m_title;
    QString m_runLabel;
    bool m_filling = false;
    mutable Layout m_layout;
};
