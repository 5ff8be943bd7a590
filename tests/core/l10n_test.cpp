/*
 * Loads text catalogues by language and country, then checks the texts, the locale name and the
 * catalogue count that S reports. S keeps the current catalogue and locale as state shared by the
 * whole process, so the fixture resets it around each test that loads one. The last test only
 * calls functions on locale strings and does without the fixture.
 */
#include "l10n.h"

#include <gtest/gtest.h>

namespace {
class Catalogue : public ::testing::Test {
protected:
    // Reset on both sides: the tests of the state before any load and of the catalogue count hold
    // only from an untouched S, whatever ran earlier in the process.
    void SetUp() override { S::resetForTests(); }
    void TearDown() override { S::resetForTests(); }
};

struct LocaleCase {
    const char* language;
    const char* country;
    const char* localeName;
    const char* power; // the text of `power` after the load
};

// Catalogue already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CatalogueLocale : public Catalogue, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(CatalogueLocale, ResolvesTheCatalogueOfTheLocale) {
    const LocaleCase& c = GetParam();
    const S& s = S::load(QString::fromUtf8(c.language), QString::fromUtf8(c.country));
    EXPECT_EQ(S::currentLocaleName(), QString::fromUtf8(c.localeName));
    EXPECT_EQ(s.power(), QString::fromUtf8(c.power));
    // Compares addresses: load() must return the current catalogue itself, not an equal one.
    EXPECT_EQ(&s, &S::current());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CatalogueLocale,
    ::testing::Values(LocaleCase{"en", "US", "en_US", "Power"}, LocaleCase{"en", "", "en", "Power"},
                      LocaleCase{"zh", "", "zh", "功率"}, LocaleCase{"zh", "CN", "zh_CN", "功率"},
                      LocaleCase{"fr", "", "fr", "Power"}),
    [](const auto& info) { return std::string(info.param.language) + info.param.country; });

TEST_F(Catalogue, BeforeAnyLoadTextsAreEnglishAndTheLocaleBecomesEnUs) {
    EXPECT_EQ(S::current().refreshM(), QStringLiteral("Medium"));
    EXPECT_EQ(S::currentLocaleName(), QStringLiteral("en_US"));
}

// English gives both texts of each pair the same wording, so a mix-up of the two shows only in
// Chinese.
TEST_F(Catalogue, SharedEnglishTextsDifferInChinese) {
    S::load(QStringLiteral("en"));
    EXPECT_EQ(S::current().confirm(), S::current().confirmChange());
    EXPECT_EQ(S::current().notConnected(), S::current().disConnected());
    S::load(QStringLiteral("zh"));
    EXPECT_EQ(S::current().confirm(), QStringLiteral("确 定"));
    EXPECT_EQ(S::current().confirmChange(), QStringLiteral("确认修改"));
    EXPECT_EQ(S::current().notConnected(), QStringLiteral("未连接"));
    EXPECT_EQ(S::current().disConnected(), QStringLiteral("已断开"));
}

TEST_F(Catalogue, ChineseTextsKeepTheirSpacesAndPunctuation) {
    S::load(QStringLiteral("zh"));
    const S& s = S::current();
    // Two characters and five spaces.
    EXPECT_EQ(s.language().size(), 7);
    EXPECT_EQ(s.language(), QStringLiteral("语     言"));
    EXPECT_EQ(s.setWavelength(), QStringLiteral("波 长: "));
    EXPECT_EQ(s.bluetoothConnected(), QStringLiteral("蓝牙连接成功！"));
    EXPECT_EQ(s.auto_(), QStringLiteral("自 动"));
    EXPECT_EQ(
        S::catalogueText("faildConnect", "Failed to connect the power meter, please reconnect!"),
        QStringLiteral("连接功率计失败,请重新连接!"));
}

TEST_F(Catalogue, LoadingALanguageTwiceRegistersItOnce) {
    S::load(QStringLiteral("zh"));
    S::load(QStringLiteral("zh"), QStringLiteral("CN"));
    S::load(QStringLiteral("zh"));
    // zh, zh_CN and zh again: the country does not make a catalogue of its own.
    EXPECT_EQ(S::loadedCatalogueCount(), 1);
}

TEST_F(Catalogue, AnUnknownLanguageFallsBackToEnglishAfterChinese) {
    // Chinese comes first so that a load of "fr" that left the texts as they were would be
    // noticed.
    S::load(QStringLiteral("zh"));
    S::load(QStringLiteral("fr"));
    EXPECT_EQ(S::current().zero(), QStringLiteral("Zero"));
    EXPECT_EQ(S::currentLocaleName(), QStringLiteral("fr"));
}

TEST(LocaleNames, CanonicalFormAndLanguagePart) {
    EXPECT_EQ(S::canonicalizedLocale(QStringLiteral("en-us")), QStringLiteral("en_US"));
    EXPECT_EQ(S::canonicalizedLocale(QStringLiteral("zh")), QStringLiteral("zh"));
    EXPECT_EQ(S::canonicalizedLocale(QStringLiteral("zh_Hans")), QStringLiteral("zh_Hans"));
    EXPECT_EQ(S::languagePart(QStringLiteral("en_US")), QStringLiteral("en"));
    EXPECT_EQ(S::languagePart(QStringLiteral("ZH-cn")), QStringLiteral("zh"));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(QStringLiteral("zh")));
    EXPECT_FALSE(AppLocalizationDelegate::isSupported(QStringLiteral("fr")));
}
} // namespace
