// The schema's JSON written straight into bytes is what QJsonDocument writes for json().
#include "reading.h"
#include "reading_schema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Compares a JSON writer that appends straight to a byte array with Qt's own document writer, byte
// for byte. cases() takes plainReading() as a base and changes a few fields for each case, so a
// failing case name points at the figures that differ. The parameterised test then writes every
// case twice, without the unit and with it, and compares each result with the compact document of
// json().
Reading plainReading() {
    Reading reading;
    reading.run = 2;
    reading.sequence = 17;
    reading.utcMs = 1'797'344'860'777;
    reading.elapsedMs = 513;
    reading.payload = QStringLiteral("5905.275");
    reading.rawMw = 5905.275;
    reading.correctionFactor = 2;
    reading.powerMw = 11810.55;
    reading.wavelengthNm = 450;
    return reading;
}

struct JsonCase {
    const char* name;
    Reading reading;
    friend void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<JsonCase> cases() {
    std::vector<JsonCase> all;
    all.push_back({"corrected", plainReading()});
    Reading plain = plainReading();
    plain.correctionFactor = 1;
    plain.powerMw = plain.rawMw = 0.000123;
    plain.rangeCode = QStringLiteral("3");
    plain.elapsedMs = 0;
    all.push_back({"factorOneSmallPower", plain});
    Reading large = plainReading();
    large.powerMw = 1.5e21;
    large.rawMw = -0.0;
    // The quint64 operand makes this a 64-bit sum, 4294967300; in 32 bits it would wrap to 4 and
    // the case would no longer test a long sequence.
    large.sequence = std::numeric_limits<quint32>::max() + quint64(5);
    large.elapsedMs = 86'400'123;
    large.utcMs = 0;
    all.push_back({"largeFigures", large});
    Reading odd = plainReading();
    // Covers the kinds of character JSON treats differently: quote and backslash, control
    // characters with a short escape and without one, and a letter beyond ASCII.
    odd.rangeCode = QStringLiteral("a\"b\\c\n\t\x01\x1f é");
    odd.powerMw = std::numeric_limits<double>::infinity();
    all.push_back({"escapedRangeAndInfinity", odd});
    Reading interval = plainReading();
    interval.interval = IntervalFigures{10.25, 12.5, 0.75, 42, 1000};
    all.push_back({"intervalRow", interval});
    Reading single = plainReading();
    // NaN has no JSON number either, so both writers must put the same thing in its place.
    single.interval = IntervalFigures{11.0, 11.0, std::nan(""), 1, 1000};
    all.push_back({"intervalOfOneReading", single});
    return all;
}

class ReadingJsonTest : public ::testing::TestWithParam<JsonCase> {};
} // namespace

TEST_P(ReadingJsonTest, BytesEqualTheDocumentsOfTheSchema) {
    const Reading& reading = GetParam().reading;
    QByteArray written;
    reading_schema::appendJson(written, reading, reading_schema::JsonUnit::Omitted);
    EXPECT_EQ(written, QJsonDocument(reading_schema::json(reading)).toJson(QJsonDocument::Compact));

    // With the unit: the same object and "unit" beside its fields.
    QJsonObject withUnit = reading_schema::json(reading);
    // QJsonObject keeps its keys sorted, so "unit" lands after "time_utc" by name, not by order of
    // insertion. The byte writer must put it in the same place.
    withUnit.insert(QStringLiteral("unit"), QStringLiteral("mW"));
    QByteArray named;
    reading_schema::appendJson(named, reading, reading_schema::JsonUnit::Named);
    EXPECT_EQ(named, QJsonDocument(withUnit).toJson(QJsonDocument::Compact));
    // Parsed back it is the schema's object (what JSON can hold of it: an infinity is null).
    EXPECT_EQ(QJsonDocument::fromJson(named).object(),
              QJsonDocument::fromJson(QJsonDocument(withUnit).toJson()).object());
}

INSTANTIATE_TEST_SUITE_P(Readings, ReadingJsonTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadingJson, TheUnitIsThatOfThePowerField) {
    EXPECT_EQ(reading_schema::powerUnit(), "mW");
    EXPECT_EQ(reading_schema::kUnitKey, "unit");
}
