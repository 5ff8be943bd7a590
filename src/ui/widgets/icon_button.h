#pragma once
#include <QAbstractButton>
#include <cstdint>

// A push button that shows an icon of the Material Icons font with a label under it, in a
// rounded box: the range buttons, the screens' action buttons and the connect button.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        QSize size{70, 65};
        qreal radius = 12;
        std::uint32_t background = 0; // 0: transparent
        std::uint32_t border = 0;     // 0: none
        int iconSize = 28;
        int labelSize = 12;
        bool boldLabel = false;
        friend bool operator==(const Style&, const Style&) = default;
    };

    IconButton(char16_t icon, const Style& style, QWidget* parent = nullptr);

    void setIcon(char16_t icon);
    // Icon and label in one colour.
    void setColor(std::uint32_t argb);
    void setIconColor(std::uint32_t argb);
    void setLabelColor(std::uint32_t argb);
    // The label is also the accessible name, unless one was set explicitly.
    void setLabel(const QString& label);
    void setStyle(const Style& style);
    // A busy button keeps its full colours and focus but shows the busy cursor and no press
    // veil; what a press does then is up to its owner.
    void setBusy(bool busy);

    [[nodiscard]] QString label() const { return text(); }
    [[nodiscard]] std::uint32_t iconColor() const { return m_iconColor; }
    [[nodiscard]] std::uint32_t labelColor() const { return m_labelColor; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QSize sizeHint() const override { return m_style.size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the button as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    char16_t m_icon;
    Style m_style;
    std::uint32_t m_iconColor = 0xDEFFFFFF;
    std::uint32_t m_labelColor = 0xDEFFFFFF;
    bool m_busy = false;
};
