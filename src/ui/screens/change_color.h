#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>

class ColorSelectView;
class IconButton;
class Data;
class QLabel;
class RoundedButton;

// The page, opened on top of the device-information screen, on which one of the three display
// colours is picked. Confirm applies and saves the colour shown in the swatch; the back control,
// or Esc anywhere on the page, leaves everything as it was.
class ChangeColor : public QWidget {
    Q_OBJECT
public:
    // `colorKey` is "digitalColor", "progressColor" or "chartColor": the colour edited and the
    // key it is saved under.
    ChangeColor(Data& data, const QString& title, const QString& colorKey,
                QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString colorKey() const { return m_colorKey; }
    [[nodiscard]] std::uint32_t currentColor() const { return m_currentColor; }
    [[nodiscard]] ColorSelectView* wheel() const { return m_wheel; }
    [[nodiscard]] IconButton* backButton() const { return m_back; }
    [[nodiscard]] RoundedButton* swatch() const { return m_swatch; }
    [[nodiscard]] RoundedButton* confirmButton() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirmChange();
    void closePage();

    Data& m_data;
    QString m_title;
    QString m_colorKey;
    std::uint32_t m_currentColor;
    IconButton* m_back;
    QLabel* m_titleLabel;
    ColorSelectView* m_wheel;
    RoundedButton* m_swatch;
    RoundedButton* m_confirm;
};
