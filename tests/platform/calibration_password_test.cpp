// The calibration password's hashing, its setting and the fallback to the factory hash.
#include "calibration_password.h"
#include "console_capture.h"
#include "memory_store.h"

#include <QLoggingCategory>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using namespace calibration_password;

// Keeps the hashing tests quick; the real setting uses kDefaultIterations.
constexpr int kFewIterations = kMinIterations;

// The console lines of the password checker among those captured.
[[nodiscard]] QStringList checkerLines(const ConsoleCapture& console) {
    // Selects by the logging category's prefix, so lines other parts of the program write to the
    // console do not disturb the counts.
    return console.lines.filter(QStringLiteral("korva.calibration.password: "));
}

// --- PBKDF2 itself: published HMAC-SHA256 vectors, so the key agrees with other implementations.
struct Vector {
    // Becomes the last part of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char* name;
    const char* password;
    const char* salt;
    int iterations;
    const char* keyHex;
};

class Pbkdf2Vector : public ::testing::TestWithParam<Vector> {};

// Calls deriveKey() directly, without the hash text or its limits on the iteration count, so
// counts as low as 1 and 2 can be tested.
TEST_P(Pbkdf2Vector, DerivesThePublishedKey) {
    const Vector& v = GetParam();
    // toHex() gives lower-case digits, so keyHex must be written in lower case. Comparing hex also
    // keeps a failure readable.
    EXPECT_EQ(deriveKey(QString::fromLatin1(v.password), QByteArray(v.salt), v.iterations).toHex(),
              QByteArray(v.keyHex));
}

// With one iteration the key is the first HMAC output alone; with two, the second output is XORed
// onto it, so this is the first case to test the chaining. 4096 repeats that step many times.
INSTANTIATE_TEST_SUITE_P(
    Sha256, Pbkdf2Vector,
    ::testing::Values(Vector{"OneIteration", "password", "salt", 1,
                             "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
                      Vector{"TwoIterations", "password", "salt", 2,
                             "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
                      Vector{"FourThousandIterations", "password", "salt", 4096,
                             "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Comparison
struct Comparison {
    const char* name;
    QByteArray a;
    QByteArray b;
    bool equal;
};

class ConstantTimeEqual : public ::testing::TestWithParam<Comparison> {};

// Checked in both orders, because a comparison that walks only its first argument would pass one
// way: going through the three bytes of "abc" finds no difference from "abcdef".
TEST_P(ConstantTimeEqual, TellsEqualFromDifferent) {
    const Comparison& c = GetParam();
    EXPECT_EQ(constantTimeEqual(c.a, c.b), c.equal);
    EXPECT_EQ(constantTimeEqual(c.b, c.a), c.equal);
}

// The cases put the difference at either end or in the length alone. TrailingZero gives its size,
// 4, explicitly, because a QByteArray built from a plain literal ends at the first zero byte.
INSTANTIATE_TEST_SUITE_P(Bytes, ConstantTimeEqual,
                         ::testing::Values(Comparison{"Same", "abcdef", "abcdef", true},
                                           Comparison{"BothEmpty", "", "", true},
                                           Comparison{"FirstByte", "xbcdef", "abcdef", false},
                                           Comparison{"LastByte", "abcdex", "abcdef", false},
                                           Comparison{"Prefix", "abc", "abcdef", false},
                                           Comparison{"EmptyAndNot", "", "a", false},
                                           Comparison{"TrailingZero", QByteArray("abc\0", 4), "abc",
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The hash text
TEST(CalibrationPasswordHash, EncodesAndDecodesEveryPart) {
    // The salt is new on every run, so the text as a whole cannot be compared with a fixed one;
    // the test checks its start and then the decoded parts.
    const Hash hash = hashPassword(QStringLiteral("bench-42"), kFewIterations);
    EXPECT_EQ(hash.salt.size(), kSaltBytes);
    EXPECT_EQ(hash.key.size(), kKeyBytes);
    const QString text = encode(hash);
    // The 10000 is kFewIterations, which equals kMinIterations: raising the minimum means changing
    // this text too.
    EXPECT_TRUE(text.startsWith(QStringLiteral("pbkdf2-sha256$10000$"))) << text.toStdString();
    const auto decoded = decode(text);
    // ASSERT rather than EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->iterations, kFewIterations);
    EXPECT_EQ(decoded->salt, hash.salt);
    EXPECT_EQ(decoded->key, hash.key);
}

// The same password twice must give different salts and therefore different keys, so equal
// passwords cannot be spotted by comparing hashes. Both still verify, because verify() takes the
// salt from the hash it is given.
TEST(CalibrationPasswordHash, EachHashHasItsOwnSalt) {
    const Hash first = hashPassword(QStringLiteral("same"), kFewIterations);
    const Hash second = hashPassword(QStringLiteral("same"), kFewIterations);
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.key, second.key);
    EXPECT_TRUE(verify(QStringLiteral("same"), first));
    EXPECT_TRUE(verify(QStringLiteral("same"), second));
}

TEST(CalibrationPasswordHash, FactoryHashIsWellFormed) {
    const auto hash = decode(defaultHashText());
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->iterations, kDefaultIterations);
    EXPECT_EQ(hash->salt.size(), kSaltBytes);
    // An empty entry must not match the hash that applies when no password has been set.
    EXPECT_FALSE(verify(QString(), *hash));
}

struct Malformed {
    const char* name;
    QString text;
};

class MalformedHashText : public ::testing::TestWithParam<Malformed> {};

// decode() reports a text it cannot use with an empty optional, which is what lets the checker
// fall back to the factory hash.
TEST_P(MalformedHashText, IsRejected) {
    EXPECT_FALSE(decode(GetParam().text));
}

// A key that decode() accepts, as the IterationRange cases show, so the texts built with it are
// rejected for another part.
const QString kKey32 = QStringLiteral("NX1xOYFt1RhzXki7VM/+U+zJUi41+Sn+icSMvWPwbHQ=");

// The texts with several parts are each wrong in one place. EmptySalt still has four parts, one of
// them empty, while MissingPart has three and ExtraPart five. The key in ShortKey is valid Base64,
// but its eight characters hold at most 6 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedHashText,
    ::testing::Values(
        Malformed{"Empty", QString()}, Malformed{"PlainPassword", QStringLiteral("secret")},
        Malformed{"OtherScheme", QStringLiteral("pbkdf2-sha1$100000$c2FsdA==$") + kKey32},
        Malformed{"MissingPart", QStringLiteral("pbkdf2-sha256$100000$") + kKey32},
        Malformed{"ExtraPart",
                  QStringLiteral("pbkdf2-sha256$100000$c2FsdA==$") + kKey32 + QStringLiteral("$x")},
        Malformed{"IterationsNotANumber", QStringLiteral("pbkdf2-sha256$many$c2FsdA==$") + kKey32},
        Malformed{"EmptySalt", QStringLiteral("pbkdf2-sha256$100000$$") + kKey32},
        Malformed{"SaltNotBase64", QStringLiteral("pbkdf2-sha256$100000$s@lt!$") + kKey32},
        Malformed{"ShortKey", QStringLiteral("pbkdf2-sha256$100000$c2FsdA==$c2hvcnQ=")}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The checker on the settings store
class CalibrationPasswordSetting : public ::testing::Test {
protected:
    // Declared before `checker`, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    MemoryStore store;
    CalibrationPassword checker{store};
};

TEST_F(CalibrationPasswordSetting, SavedPasswordRoundTrips) {
    // Saved after the checker was built: matches() must find the new setting without the checker
    // being made again.
    ASSERT_TRUE(CalibrationPassword::save(store, QStringLiteral("Bench 42"), kFewIterations));
    EXPECT_TRUE(checker.matches(QStringLiteral("Bench 42")));
    EXPECT_FALSE(checker.matches(QStringLiteral("bench 42")));
}

TEST_F(CalibrationPasswordSetting, StoresOnlyTheHash) {
    ASSERT_TRUE(CalibrationPassword::save(store, QStringLiteral("Bench 42"), kFewIterations));
    // A missing setting becomes an empty text, which would pass the "Bench" check but then fail
    // decode(), so a save that wrote nothing is noticed too.
    const QString stored = store.read(kSettingKey).value_or(QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("Bench")));
    EXPECT_TRUE(decode(stored));
}

TEST_F(CalibrationPasswordSetting, WithoutSettingTheFactoryHashApplies) {
    const Hash hash = checker.currentHash();
    // Dereferenced without a check; that the factory text decodes is tested in
    // FactoryHashIsWellFormed.
    const Hash factory = *decode(defaultHashText());
    EXPECT_EQ(hash.salt, factory.salt);
    EXPECT_EQ(hash.key, factory.key);
    EXPECT_EQ(hash.iterations, factory.iterations);
}

TEST_F(CalibrationPasswordSetting, MalformedSettingFallsBackToFactoryHashWithAConsoleLine) {
    ConsoleCapture console;
    store.write(kSettingKey, QStringLiteral("not a hash"));
    const Hash hash = checker.currentHash();
    EXPECT_EQ(hash.key, decode(defaultHashText())->key);
    // Counted before matches() below, which has to look at the malformed setting again.
    ASSERT_EQ(checkerLines(console).size(), 1);
    // The warning must not repeat the stored text: someone may have put a plain password there.
    EXPECT_FALSE(console.contains(QStringLiteral("not a hash")));
    // The malformed text must not work as a password itself, as it would if the setting were
    // compared as plain text.
    EXPECT_FALSE(checker.matches(QStringLiteral("not a hash")));
}

TEST_F(CalibrationPasswordSetting, ResetGoesBackToTheFactoryHash) {
    ASSERT_TRUE(CalibrationPassword::save(store, QStringLiteral("temporary"), kFewIterations));
    ASSERT_TRUE(CalibrationPassword::reset(store));
    // Reset leaves no setting behind instead of storing a copy of the factory hash, so the checker
    // is back in the state of a store that never had one.
    EXPECT_FALSE(store.read(kSettingKey));
    EXPECT_FALSE(checker.matches(QStringLiteral("temporary")));
}

struct Attempt {
    const char* name;
    QString typed;
};

// Takes WithParamInterface rather than TestWithParam because the fixture is already a
// ::testing::Test, and a second one as a base would be ambiguous.
class RefusedAttempt : public CalibrationPasswordSetting,
                       public ::testing::WithParamInterface<Attempt> {};

// An entry counts exactly as typed: a checker that trimmed spaces, ignored case or accepted a
// matching beginning would let one of these through.
TEST_P(RefusedAttempt, IsRefused) {
    ASSERT_TRUE(CalibrationPassword::save(store, QStringLiteral("plumb4602"), kFewIterations));
    EXPECT_FALSE(checker.matches(GetParam().typed));
}

INSTANTIATE_TEST_SUITE_P(Typed, RefusedAttempt,
                         ::testing::Values(Attempt{"OtherCase", QStringLiteral("PLUMB4602")},
                                           Attempt{"TrailingSpace", QStringLiteral("plumb4602 ")},
                                           Attempt{"LeadingSpace", QStringLiteral(" plumb4602")},
                                           Attempt{"Prefix", QStringLiteral("plumb460")},
                                           Attempt{"Empty", QString()}),
                         [](const auto& info) { return std::string(info.param.name); });
// --- The iteration count of a stored hash
struct IterationCase {
    const char* name;
    // Kept as text because it goes into the hash text unchanged, including a value that does not
    // fit an int.
    const char* iterations;
    bool accepted;
};

class IterationRange : public CalibrationPasswordSetting,
                       public ::testing::WithParamInterface<IterationCase> {};

// Looks at the same text twice: decode() must accept or reject it, and currentHash() must follow
// that verdict, with the stored hash in one case and the factory hash plus one console line in the
// other.
TEST_P(IterationRange, OutsideTheSaneRangeTheFactoryHashAppliesWithAConsoleLine) {
    const IterationCase& c = GetParam();
    const QString text = QStringLiteral("pbkdf2-sha256$%1$c2FsdA==$%2")
                             .arg(QString::fromLatin1(c.iterations), kKey32);
    Hash hash;
    QStringList lines;
    {
        // The inner block ends the capture before the checks, so console output from the decode()
        // calls below cannot get into `lines`.
        ConsoleCapture console;
        store.write(kSettingKey, text);
        hash = checker.currentHash();
        lines = checkerLines(console);
    }

    EXPECT_EQ(decode(text).has_value(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(hash.iterations, QByteArray(c.iterations).toInt());
        // The salt of the stored text, which shows that the hash was read from the setting.
        EXPECT_EQ(hash.salt, QByteArray("salt"));
        EXPECT_TRUE(lines.isEmpty());
    } else {
        EXPECT_EQ(hash.key, decode(defaultHashText())->key);
        EXPECT_EQ(hash.iterations, kDefaultIterations);
        // One line, so that the fallback is neither silent nor reported twice for a single read.
        EXPECT_EQ(lines.size(), 1);
    }
}

// 9999 and 10000, and 10000000 and 10000001, stand on either side of the two limits, which are
// themselves accepted. 4294967296 is 2 to the power of 32: cut down to 32 bits it would become 0,
// so it has to be rejected as a number out of range.
INSTANTIATE_TEST_SUITE_P(Counts, IterationRange,
                         ::testing::Values(IterationCase{"Zero", "0", false},
                                           IterationCase{"One", "1", false},
                                           IterationCase{"Negative", "-100000", false},
                                           IterationCase{"JustBelowTheLeast", "9999", false},
                                           IterationCase{"TheLeast", "10000", true},
                                           IterationCase{"TheDefault", "100000", true},
                                           IterationCase{"TheMost", "10000000", true},
                                           IterationCase{"JustAboveTheMost", "10000001", false},
                                           IterationCase{"BeyondAnInt", "4294967296", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalibrationPasswordSetting, SaveRefusesAnIterationCountTheCheckWouldNotAccept) {
    // The counts lie one step outside the range, 9999 and 10000001. Were they saved, the checker
    // would reject the setting on reading it, and the factory password would apply instead of the
    // new one.
    EXPECT_FALSE(CalibrationPassword::save(store, QStringLiteral("weak"), kMinIterations - 1));
    EXPECT_FALSE(CalibrationPassword::save(store, QStringLiteral("slow"), kMaxIterations + 1));
    // A refused save must write nothing at all, not even a part of the setting.
    EXPECT_TRUE(store.isEmpty());
}

// --- The check off the caller's thread
TEST_F(CalibrationPasswordSetting, CheckHashesOnAWorkerWhileTheCallerKeepsRunning) {
    // 200 000 iterations of "slow check": long enough to see the caller run meanwhile.
    store.write(kSettingKey, QStringLiteral("pbkdf2-sha256$200000$c2FsdHNhbHRzYWx0c2FsdA==$"
                                            "eLxO3NQz+PpIFJ+XVrPvynS0A4O/xWuhokUdmNHnDX8="));
    // Declared before the timer whose handler refers to it, so it is still there for as long as
    // the timer can fire.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);

    const QFuture<bool> right = checker.check(QStringLiteral("slow check"));
    // Started while the first check is outstanding and different only in one capital letter, so
    // the two results must not be mixed up.
    const QFuture<bool> wrong = checker.check(QStringLiteral("slow Check"));
    // Must be checked straight after the calls, before any waiting: a future that is already
    // finished here means that check() did the work before returning.
    EXPECT_FALSE(right.isFinished()) << "the hash was derived inside the call";
    // Runs the event loop, which the ticker needs in order to fire. The limit leaves room for two
    // derivations of 200 000 iterations on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.isFinished() && wrong.isFinished(); }, 60000));
    // At 5 ms a tick, two or more show that the caller's event loop kept turning during the
    // hashing.
    EXPECT_GT(ticks, 1);
    // Makes sure that a result is there before result() is called, since a future can also finish
    // without one.
    ASSERT_EQ(right.resultCount(), 1);
    ASSERT_EQ(wrong.resultCount(), 1);
    EXPECT_TRUE(right.result());
    EXPECT_FALSE(wrong.result());
    // The blocking way must come to the same answer as the worker for the same stored hash.
    EXPECT_TRUE(checker.matches(QStringLiteral("slow check")));
}
} // namespace
