#pragma once
#include <QFont>
#include <QStringList>

// The widest texts a reading and its unit can show, so that their slots can keep one size for
// every value: a meter's display does not move its digits as the value changes.
namespace reading_texts {

// Over range, the widest numbers in mW / W / dBm / dB / % and the placeholders.
[[nodiscard]] const QStringList& values();
// Every unit a reading can carry ("-" while over range).
[[nodiscard]] const QStringList& units();
// The advance of the widest of `texts`, each written after `prefix`.
[[nodiscard]] qreal widest(const QFont& font, const QStringList& texts, const QString& prefix = {});
// `font` at the largest pixel size (at most its own, at least 6) at which `text` is no wider than
// `width`: for a payload longer than any value the meter shows, which must still show whole.
[[nodiscard]] QFont shrunkToFit(QFont font, const QString& text, qreal width);

} // namespace reading_texts
