/*
 * Reduces a pair of corrected powers to one finite number or to the reason there is none. take()
 * passes each pair to the stateless compute() and books the outcome in exactly one counter, so
 * values() and noValues() together equal the number of pairs taken.
 */
#include "derived_channel.h"
#include "reading.h"
#include "reading_pairer.h"
#include "reading_schema.h"

#include <cmath>
#include <numeric>

namespace {

DerivedValue none(NoValue why) {
    return {std::nullopt, why};
}

DerivedValue ifFinite(double value) {
    if (!std::isfinite(value))
        return none(NoValue::NotFinite);
    return {value, NoValue::None};
}

} // namespace

DerivedValue DerivedChannel::compute(DerivedKind kind, const Reading& a, const Reading& b) {
    // Tested before the kind is looked at, so an over-range pair counts as InvalidReading even
    // when B is also zero.
    if (a.overRange || b.overRange || !std::isfinite(a.powerMw) || !std::isfinite(b.powerMw))
        return none(NoValue::InvalidReading);
    const double aMw = a.powerMw;
    const double bMw = b.powerMw;
    switch (kind) {
    case DerivedKind::Ratio:
        if (!(bMw > 0.0))
            return none(NoValue::DivisorNotPositive);
        // Finite powers can still overflow here: 1e300 / 1e-300 gives inf, which becomes
        // NotFinite.
        return ifFinite(aMw / bMw);
    case DerivedKind::RatioDb:
        if (!(bMw > 0.0))
            return none(NoValue::DivisorNotPositive);
        // B is positive by now, so A alone decides the sign of the ratio. With both at zero the
        // pair has already left as DivisorNotPositive.
        if (!(aMw > 0.0))
            return none(NoValue::RatioNotPositive);
        // Two logarithms, not one of the quotient: A / B can overflow or vanish when the dB
        // value is still an ordinary number.
        return ifFinite(10.0 * (std::log10(aMw) - std::log10(bMw)));
    case DerivedKind::Difference:
        return ifFinite(aMw - bMw);
    case DerivedKind::Sum:
        return ifFinite(aMw + bMw);
    }
    return none(NoValue::InvalidReading);
}

QString DerivedChannel::label(DerivedKind kind) {
    switch (kind) {
    case DerivedKind::Ratio:
        return QStringLiteral("A/B");
    case DerivedKind::RatioDb:
        return QStringLiteral("A/B dB");
    case DerivedKind::Difference:
        return QStringLiteral("A\u2212B");
    case DerivedKind::Sum:
        return QStringLiteral("A+B");
    }
    return {};
}

std::string_view DerivedChannel::unit(DerivedKind kind) {
    switch (kind) {
    case DerivedKind::Ratio:
        return {};
    case DerivedKind::RatioDb:
        return "dB";
    case DerivedKind::Difference:
    case DerivedKind::Sum:
        return reading_schema::unit(reading_schema::Field::PowerMw);
    }
    return {};
}

DerivedValue DerivedChannel::take(const ReadingPair& pair) {
    const DerivedValue result = compute(m_kind, pair.a, pair.b);
    if (result.value)
        ++m_values;
    else
        ++m_noValues[std::size_t(result.noValue)];
    return result;
}

// The slot for None stays at zero, since compute() never returns an empty value with that reason.
quint64 DerivedChannel::noValues() const {
    return std::accumulate(m_noValues.begin(), m_noValues.end(), quint64(0));
}
