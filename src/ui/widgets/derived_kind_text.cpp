/*
 * Picks the text of a derived-channel kind from the current strings.
 */
#include "widgets/derived_kind_text.h"
#include "l10n.h"

QString derivedKindText(DerivedKind kind) {
    const S& s = S::current();
    switch (kind) {
    case DerivedKind::Ratio:
        return s.derivedRatio();
    case DerivedKind::RatioDb:
        return s.derivedRatioDb();
    case DerivedKind::Difference:
        return s.derivedDifference();
    case DerivedKind::Sum:
        return s.derivedSum();
    }
    // A value outside the enumerators gives a null string.
    return {};
}
