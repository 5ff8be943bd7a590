#pragma once
#include "screens/screen_frame.h"

class AveragingMarker;
class EnergyLine;
class IconButton;
class PanelBox;
class QLabel;
class TuningBar;

// The tuning screen for aligning a beam: the latest reading in large digits, a large bar that
// follows every reading on the scale of its range, the peak since the last restart as a mark on
// the bar and as text, and Reset peak; when switched on, the energy under the peak. The peak lives
// in the measurement record, so it survives the screen; it also restarts when the bar's scale
// changes and on Clear.
class TuningPage : public ScreenFrame {
    Q_OBJECT
public:
    explicit TuningPage(const Services& services, QWidget* parent = nullptr);

    // The live tuning screen, or nullptr.
    [[nodiscard]] static TuningPage* currentInstance();

    // ScreenState: the reading parts follow every reading.
    void newReading() override;
    // The peak starts again at the latest reading.
    void resetPeak();

    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] PanelBox* panel() const { return m_panel; }
    [[nodiscard]] QLabel* reading() const { return m_reading; }
    [[nodiscard]] QLabel* unit() const { return m_unit; }
    [[nodiscard]] QLabel* holdMarker() const { return m_hold; }
    [[nodiscard]] AveragingMarker* averagingMarker() const { return m_averaging; }
    [[nodiscard]] TuningBar* bar() const { return m_bar; }
    [[nodiscard]] QLabel* peakCaption() const { return m_peakCaption; }
    [[nodiscard]] QLabel* peakValue() const { return m_peakValue; }
    [[nodiscard]] IconButton* resetButton() const { return m_reset; }
    [[nodiscard]] EnergyLine* energyLine() const { return m_energy; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPanel();
    // The reading, the bar and the peak from the measurement record.
    void refreshReading();
    // The largest digits, up to the home screen's, at which the reading row fits `width`; the
    // size changes only with the width, never with the value.
    void fitReading(int width);

    QLabel* m_title;
    PanelBox* m_panel;
    QLabel* m_reading;
    QLabel* m_unit;
    QLabel* m_hold;
    AveragingMarker* m_averaging;
    TuningBar* m_bar;
    QLabel* m_peakCaption;
    QLabel* m_peakValue;
    EnergyLine* m_energy;
    IconButton* m_reset;
    int m_readingSize = 0;
};
