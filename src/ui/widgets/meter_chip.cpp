#include "widgets/meter_chip.h"
#include "global.h"
#include "theme.h"
#include "widgets/button_box.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kPadding = 10;
constexpr int kDot = 8;
constexpr int kDotGap = 6;
constexpr qreal kRadius = 8;
constexpr int kNameSize = 11;
constexpr int kReadingSize = 14;
// Shown: the orange of the switches that are on, as a veil with a full-colour edge.
constexpr std::uint32_t kShownBackground = 0x4DD26900;
constexpr std::uint32_t kShownBorder = Theme::secondaryContainer;
constexpr std::uint32_t kBackground = 0x14FFFFFF;
constexpr std::uint32_t kBorder = Theme::white24;

QFont nameFont() {
    return Theme::font(kNameSize);
}
QFont readingFont() {
    return Theme::font(kReadingSize, QFont::Medium);
}
} // namespace

MeterChip::MeterChip(QWidget* parent) : QAbstractButton(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void MeterChip::setLook(const Look& look) {
    if (look.name == m_look.name && look.reading == m_look.reading &&
        look.linkState == m_look.linkState && look.linkColor == m_look.linkColor &&
        look.shown == m_look.shown)
        return;
    m_look = look;
    setAccessibleName(look.name);
    setAccessibleDescription(look.reading + QStringLiteral(", ") + look.linkState);
    setToolTip(look.name + QLatin1Char('\n') + look.linkState);
    update();
}

int MeterChip::textWidth() const {
    return std::max(0, width() - 2 * kPadding);
}

QString MeterChip::shownName() const {
    return QFontMetrics(nameFont())
        .elidedText(m_look.name, Qt::ElideRight, std::max(0, textWidth() - kDot - kDotGap));
}

QString MeterChip::shownReading() const {
    return QFontMetrics(readingFont()).elidedText(m_look.reading, Qt::ElideRight, textWidth());
}

QSize MeterChip::sizeHint() const {
    // Room for a name of a dozen characters or the widest reading, whichever is wider.
    const int name = QFontMetrics(nameFont()).horizontalAdvance(QStringLiteral("KV2403150042"));
    const int reading =
        QFontMetrics(readingFont()).horizontalAdvance(QStringLiteral("OverFlow dBm"));
    return {2 * kPadding + std::max(kDot + kDotGap + name, reading), kHeight};
}

QSize MeterChip::minimumSizeHint() const {
    return {2 * kPadding +
                QFontMetrics(readingFont()).horizontalAdvance(QStringLiteral("0.000 mW")),
            kHeight};
}

void MeterChip::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void MeterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintButtonBox(painter, *this, kRadius, m_look.shown ? kShownBackground : kBackground,
                   m_look.shown ? kShownBorder : kBorder);

    const int half = height() / 2;
    const QRect nameLine(kPadding + kDot + kDotGap, 3, textWidth() - kDot - kDotGap, half - 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(m_look.linkColor));
    painter.drawEllipse(QRectF(kPadding, nameLine.center().y() - kDot / 2.0 + 0.5, kDot, kDot));

    painter.setFont(nameFont());
    painter.setPen(Theme::color(m_look.shown ? Theme::primary : Theme::white70));
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    painter.setFont(readingFont());
    painter.setPen(Theme::color(Global::powerDigitalColor));
    painter.drawText(QRect(kPadding, half - 1, textWidth(), height() - half - 2),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownReading());
}
