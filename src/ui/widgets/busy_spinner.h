#pragma once
#include <QWidget>

class QVariantAnimation;

// A circular busy indicator (stroke width 4). It animates only while visible, so a hidden
// spinner costs nothing.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_rotation;
    qreal m_angle = 0;
};
