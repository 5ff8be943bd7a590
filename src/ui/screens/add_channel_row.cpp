#include "screens/add_channel_row.h"
#include "derived_channels.h"
#include "l10n.h"
#include "meter_set.h"
#include "screens/add_channel_dialog.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>

AddChannelRow::AddChannelRow(MeterSet* meters, DerivedChannels* derived, QWidget* parent)
    : QWidget(parent), m_meters(derived ? meters : nullptr), m_derived(meters ? derived : nullptr),
      m_label(plainLabel(Theme::font(13), Theme::white70, this)),
      m_add(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 40}), this)),
      m_count(plainLabel(Theme::font(13), Theme::white70, this)) {
    // A row as the Meters row above it: a 140-wide label, then the button.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 10, 0, 0);
    line->setSpacing(12);
    m_label->setFixedWidth(140);
    line->addWidget(m_label);
    line->addWidget(m_add);
    line->addWidget(m_count);
    line->addStretch();
    connect(m_add, &QAbstractButton::clicked, this, &AddChannelRow::openDialog);
    if (m_derived) {
        connect(m_meters, &MeterSet::metersChanged, this, &AddChannelRow::refresh);
        connect(m_derived, &DerivedChannels::channelsChanged, this, &AddChannelRow::refresh);
    }
    refresh();
}

void AddChannelRow::refresh() {
    setVisible(m_derived != nullptr);
    const S& s = S::current();
    setLabelText(m_label, QStringLiteral("     ") + s.derivedChannels() + QLatin1Char(':'));
    m_add->setLabel(s.addChannel());
    if (!m_derived)
        return;
    setLabelText(
        m_count,
        s.derivedChannelsCount().arg(m_derived->count()).arg(DerivedChannels::kMaxChannels));
    m_add->setEnabled(m_meters->count() >= 2 && m_derived->count() < DerivedChannels::kMaxChannels);
}

AddChannelDialog* AddChannelRow::dialog() const {
    // A closed one may wait for its deletion.
    for (AddChannelDialog* open : window()->findChildren<AddChannelDialog*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

void AddChannelRow::openDialog() {
    if (!m_derived)
        return;
    if (AddChannelDialog* open = dialog()) {
        open->raise();
        return;
    }
    // Owned by the window: it stays while the screens change under it.
    auto* dialog = new AddChannelDialog(*m_meters, *m_derived, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
