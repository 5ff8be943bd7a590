#pragma once
#include <QAbstractButton>
#include <QStringList>
#include <cstdint>

// One meter in the meter strip: a dot in the colour of the meter's connect button and its name
// on the first line, its reading and unit on the second; the meter the screens show is
// highlighted. A channel derived from two meters looks the same with an "ƒ" in place of the dot
// and a violet edge, and is never highlighted. A meter's chip keeps room for its whole reading,
// a channel's takes what is left and shows its value with fewer digits where it must. It only shows
// what it is given (MeterStrip reads the meters and the channels); a click, Enter or Space presses
// it.
class MeterChip final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    explicit MeterChip(QWidget* parent = nullptr);

    struct Look {
        QString name;
        QString reading;   // the readout's text and unit
        QString linkState; // for a derived channel: what it is derived from
        std::uint32_t linkColor = 0;
        bool shown = false;
        bool derived = false;
        // A channel's value with fewer digits, longest first, for when `reading` does not fit.
        QStringList shorterReadings;
    };
    void setLook(const Look& look);
    [[nodiscard]] const Look& look() const { return m_look; }
    // The name and reading as painted at the chip's width (elided where too long; a channel's
    // value falls back on fewer digits, its unit kept).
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
