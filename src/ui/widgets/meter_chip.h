#pragma once
#include <QAbstractButton>
#include <cstdint>

// One meter in the meter strip: a dot in the colour of the meter's connect button and its name
// on the first line, its reading and unit on the second; the meter the screens show is
// highlighted. It only shows what it is given (MeterStrip reads the meters); a click, Enter or
// Space presses it.
class MeterChip final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    explicit MeterChip(QWidget* parent = nullptr);

    struct Look {
        QString name;
        QString reading; // the readout's text and unit
        QString linkState;
        std::uint32_t linkColor = 0;
        bool shown = false;
    };
    void setLook(const Look& look);
    [[nodiscard]] const Look& look() const { return m_look; }
    // The name and reading as painted at the chip's width (elided where too long).
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QString shownReading() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] int textWidth() const;
    Look m_look;
};
