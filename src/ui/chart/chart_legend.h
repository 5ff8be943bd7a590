#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

// The key of a chart that draws several curves: a colour swatch and a name for each, in one row.
// Given less room than the full names need, the longest names are shortened first (with an
// ellipsis) until the row fits.
class ChartLegend : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        std::uint32_t color = 0; // ARGB, as the curve is drawn
        QString name;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit ChartLegend(QWidget* parent = nullptr);

    // Repaints only when the entries change.
    void setEntries(const QList<Entry>& entries);
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    // Takes the width the row needs, at most `maxWidth`, and shortens the names to it.
    void fitWidth(int maxWidth);
    // The names as drawn, shortened or not.
    [[nodiscard]] QStringList shownNames() const;

    [[nodiscard]] QSize sizeHint() const override;

    static constexpr int kSwatchWidth = 14;
    static constexpr int kSwatchHeight = 3;
    static constexpr int kSwatchGap = 5; // between a swatch and its name
    static constexpr int kEntryGap = 12; // between one name and the next swatch

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int fixedWidth() const;
    void elide(int maxWidth);

    QList<Entry> m_entries;
    QStringList m_shown;
    int m_maxWidth = QWIDGETSIZE_MAX;
};
