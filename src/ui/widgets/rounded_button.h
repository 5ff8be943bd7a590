#pragma once
#include <QAbstractButton>
#include <cstdint>

// A text button in a rounded box of fixed size: the settings and calibration buttons and the
// colour swatches. The text is drawn as plain text, never as markup.
class RoundedButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QSize size{100, 40};
        qreal radius = 12;
        std::uint32_t background = 0x3DFFFFFF; // 0: transparent
        std::uint32_t border = 0;              // 0: none
        std::uint32_t textColor = 0xDEFFFFFF;
        int textSize = 14;
    };

    // The grey settings button of the device and calibration screens.
    [[nodiscard]] static Style settingsStyle(QSize size = QSize(100, 40)) {
        Style style;
        style.size = size;
        style.radius = 8;
        return style;
    }

    // The small card-coloured button in a line of figures: the stability table's window, Reset
    // energy.
    [[nodiscard]] static Style figureLineStyle(QSize size, int textSize);

    RoundedButton(const QString& text, const Style& style, QWidget* parent = nullptr);

    void setBackground(std::uint32_t argb);
    [[nodiscard]] std::uint32_t background() const { return m_style.background; }
    // Changes the text; the accessible name follows it unless one was set explicitly.
    void setLabel(const QString& text);
    // For a box that only shows something (a colour swatch): no focus, no press, no hand.
    void setDisplayOnly();
    [[nodiscard]] QSize sizeHint() const override { return m_style.size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the button as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Style m_style;
};
