#pragma once
#include <QProxyStyle>

// The program's style: Fusion, with the keyboard focus frame (widgets/focus_frame.h) on Qt's own
// push buttons and text entries, so that they mark the focus as our painted controls do.
class FocusFrameStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of `base`.
    explicit FocusFrameStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
