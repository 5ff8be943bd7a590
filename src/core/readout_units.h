#pragma once
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The units the reading, its statistics and the screens can show. Power stays in mW inside the
// program; these only change what the user reads.
enum class ReadoutUnit {
    Watt,    // mW or W by the size of the power: the meter's own way
    Dbm,     // decibels against 1 mW
    Db,      // decibels against the reference
    Percent, // per cent of the reference
};

inline constexpr std::array<ReadoutUnit, 4> kReadoutUnits = {ReadoutUnit::Watt, ReadoutUnit::Dbm,
                                                             ReadoutUnit::Db, ReadoutUnit::Percent};

// What the user chose for the readout: the unit, the correction factor that every reading is
// multiplied by (an attenuator or a beam splitter in front of the sensor) and the reference of
// the relative units (a corrected power in mW; none until "Set reference").
struct ReadoutChoice {
    ReadoutUnit unit = ReadoutUnit::Watt;
    double factor = 1.0;
    std::optional<double> referenceMw;

    // The meter's readings as they come: the program shows its texts unchanged.
    [[nodiscard]] bool isPlain() const { return unit == ReadoutUnit::Watt && factor == 1.0; }
    friend bool operator==(const ReadoutChoice&, const ReadoutChoice&) = default;
};

// The full scales (mW) of ranges 0 and 1, which decide between mW and W.
struct WattBands {
    int fullScale0 = 200;
    int fullScale1 = 2000;
};

// A reading as the screens show it: the number and its unit.
struct ReadoutText {
    QString number;
    QString unit;
    friend bool operator==(const ReadoutText&, const ReadoutText&) = default;
};

namespace readout {

// Shown instead of a number that the unit cannot give: the logarithm of a power of zero or
// below, or a relative unit without a (positive) reference.
inline const QString kPlaceholder = QStringLiteral("----");
// The correction factor's bounds: beyond them a typing slip is far likelier than an optic.
inline constexpr double kMinFactor = 1e-6;
inline constexpr double kMaxFactor = 1e6;

// How the unit is saved ("W", "dBm", "dB", "%") and read back; nullopt for any other text.
[[nodiscard]] QString unitKey(ReadoutUnit unit);
[[nodiscard]] std::optional<ReadoutUnit> unitFromKey(QStringView key);
// The unit's label on the buttons: "W/mW", "dBm", "dB", "%".
[[nodiscard]] QString unitButtonLabel(ReadoutUnit unit);

// Finite and within [kMinFactor, kMaxFactor].
[[nodiscard]] bool isValidFactor(double factor);
// A factor typed or saved as text (C locale, "0.5", "2e-3"); nullopt when it is no valid factor.
[[nodiscard]] std::optional<double> parseFactor(QStringView text);
// A reference must be a finite power above zero.
[[nodiscard]] bool isValidReference(double milliwatts);
// Shortest text that reads back as the same number: how factors and references are saved.
[[nodiscard]] QString numberText(double value);

// `milliwatts` (already corrected) as a number of `unit`: mW for Watt, dBm, dB or per cent of
// `referenceMw`. nullopt when the unit has no number for it.
[[nodiscard]] std::optional<double> convert(double milliwatts, ReadoutUnit unit,
                                            std::optional<double> referenceMw);
// The reading's text in `unit`: mW with 2 decimals up to full scale 0, W with 3 decimals up to
// full scale 1, W with 2 decimals above; dBm, dB and % with 2 decimals; the placeholder (and the
// unit) when there is no number.
[[nodiscard]] ReadoutText text(double milliwatts, ReadoutUnit unit,
                               std::optional<double> referenceMw, WattBands bands);

} // namespace readout
