#pragma once
#include <QStringList>
#include <QWidget>

// A wheel of text rows: the row at the centre is the selection, shown magnified. Scrolled by the
// mouse wheel, by dragging, and by the arrow, page and home/end keys. While the user types a
// value, the centre shows what was typed (or why it was refused) in place of the selection.
class WheelList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;
    static constexpr qreal kMagnification = 1.2;

    explicit WheelList(QStringList rows, QWidget* parent = nullptr);
    [[nodiscard]] int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    [[nodiscard]] const QStringList& rows() const { return m_rows; }
    // Shown at the centre instead of the selected row; empty: the selection shows again.
    // `refused` draws it as a warning.
    void setEntryText(const QString& text, bool refused = false);
    [[nodiscard]] const QString& entryText() const { return m_entryText; }
    [[nodiscard]] bool entryRefused() const { return m_entryRefused; }

signals:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_rows;
    int m_current = 0;
    qreal m_dragOffset = 0; // pixels dragged beyond the current row
    qreal m_pressY = 0;
    int m_pressIndex = 0;
    bool m_dragging = false;
    int m_wheelRemainder = 0;
    QString m_entryText;
    bool m_entryRefused = false;
};
