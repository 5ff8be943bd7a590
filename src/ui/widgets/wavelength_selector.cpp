#include "widgets/wavelength_selector.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/focus_frame.h"
#include "widgets/wheel_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWavelength, "korva.ui.wavelength")

namespace {
constexpr int kFirstWavelength = Controls::kFirstWavelengthNm;
constexpr int kLastWavelength = Controls::kLastWavelengthNm;
constexpr int kPopupHeight = 300;
} // namespace

WeaveLengthList::WeaveLengthList() {
    waveLengths.reserve(kLastWavelength - kFirstWavelength + 1);
    for (int nm = kFirstWavelength; nm <= kLastWavelength; ++nm)
        waveLengths.append(QStringLiteral("%1 nm").arg(nm));
    qCInfo(lcWavelength) << "Build 波长列表完成！";
}

const QStringList& WeaveLengthList::shared() {
    static const WeaveLengthList list;
    return list.waveLengths;
}

QString waveLengthText(int index) {
    const QStringList& list = WeaveLengthList::shared();
    if (index >= 0 && index < list.size())
        return list.at(index);
    return QStringLiteral("%1 nm").arg(index + kFirstWavelength);
}

int& selectedWaveLength() {
    static int selected = Global::waveLengthIndex;
    return selected;
}

WavelengthDialog::WavelengthDialog(Controls& controls, QWidget* window)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog), m_controls(controls),
      m_wheel(new WheelList(WeaveLengthList::shared(), this)),
      m_confirm(new QPushButton(S::current().confirm(), this)),
      m_cancel(new QPushButton(S::current().cancel(), this)) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(S::current().setWavelength().trimmed());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 35);
    column->addWidget(m_wheel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_confirm, m_cancel}) {
        button->setMinimumSize(100, 36);
        button->setFont(Theme::font(14));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    // Whenever the centre row changes, it becomes the selection.
    selectedWaveLength() =
        std::clamp(Global::waveLengthIndex, 0, int(WeaveLengthList::shared().size()) - 1);
    m_wheel->setCurrentIndex(selectedWaveLength());
    connect(m_wheel, &WheelList::currentIndexChanged, this,
            [](int index) { selectedWaveLength() = index; });
    connect(m_confirm, &QPushButton::clicked, this, &WavelengthDialog::confirmSelection);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void WavelengthDialog::present() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window) {
        const QRect area = window->geometry();
        const QRect target(area.left(), area.bottom() - kPopupHeight + 1, area.width(),
                           kPopupHeight);
        setGeometry(target.translated(0, kPopupHeight));
        auto* rise = new QPropertyAnimation(this, "geometry", this);
        rise->setDuration(200);
        rise->setStartValue(target.translated(0, kPopupHeight));
        rise->setEndValue(target);
        rise->setEasingCurve(QEasingCurve::OutCubic);
        rise->start(QAbstractAnimation::DeleteWhenStopped);
    }
    open();
    m_wheel->setFocus();
    // Showing the pop-up starts its window unmarked.
    if (window)
        FocusFrame::carryKeyboardMark(*window, *this);
}

void WavelengthDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::dialogBackground));
}

void WavelengthDialog::confirmSelection() {
    const int wavelength = selectedWaveLength() + kFirstWavelength;
    accept();
    m_controls.setWavelength(wavelength);
}

WavelengthSelector::WavelengthSelector(Controls& controls, QWidget* parent)
    : QWidget(parent), m_controls(controls), m_caption(new QLabel(this)),
      m_button(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 30, 20);
    row->addStretch();
    m_caption->setFont(Theme::font(13));
    m_caption->setTextFormat(Qt::PlainText);
    m_button->setFont(Theme::font(15));
    m_button->setMinimumWidth(96);
    m_button->setCursor(Qt::PointingHandCursor);
    // Enter opens the pop-up as Space does (outside a dialog a push button ignores Enter).
    m_button->setAutoDefault(true);
    row->addWidget(m_caption, 0, Qt::AlignBottom);
    row->addWidget(m_button, 0, Qt::AlignBottom);
    connect(m_button, &QPushButton::clicked, this, [this] {
        m_dialog = new WavelengthDialog(m_controls, window());
        connect(m_dialog, &QObject::destroyed, this, [this] { m_dialog = nullptr; });
        m_dialog->present();
    });
    refresh();
}

void WavelengthSelector::refresh() {
    m_caption->setText(S::current().setWavelength());
    m_button->setText(waveLengthText(Global::waveLengthIndex));
    m_button->setAccessibleName(S::current().setWavelength().trimmed().remove(QLatin1Char(':')));
    m_button->setAccessibleDescription(m_button->text());
}
