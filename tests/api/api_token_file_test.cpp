// The token file of --api-token-file: only a regular file of the user, readable by its owner
// alone, is read; anything else is refused with a line that says why.
#include "api_settings.h"
#include "api_token.h"
#include "memory_store.h"
#include "settings_keys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct TokenFileCase {
    const char* name;
    QByteArray content;
    QFileDevice::Permissions permissions;
    // File and SymbolicLink both write the content to disk; Directory and Missing use neither
    // content nor permissions.
    enum Kind { File, SymbolicLink, Directory, Missing } kind = File;
    // A part of the expected message, so the rest of its wording may change.
    const char* refusal = nullptr; // nullptr: the token is read
};

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class ApiTokenFile : public ::testing::TestWithParam<TokenFileCase> {
protected:
    // New for each case and removed with its contents afterwards.
    QTemporaryDir dir;
};

TEST_P(ApiTokenFile, ReadsOnlyAnOwnerOnlyRegularFile) {
    const TokenFileCase& c = GetParam();
    const QString target = dir.filePath(QStringLiteral("token"));
    QString path = target;
    // The link's target is written as a regular owner-only file, which would be accepted by
    // itself, so the link alone is the reason for the refusal.
    if (c.kind != TokenFileCase::Missing && c.kind != TokenFileCase::Directory) {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // Set after writing, because a file that its owner may only read could not be opened for
        // writing. Setting them outright also makes the case independent of the process's default
        // permissions.
        ASSERT_TRUE(file.setPermissions(c.permissions));
    }
    if (c.kind == TokenFileCase::Directory) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("token")));
    }
    if (c.kind == TokenFileCase::SymbolicLink) {
        path = dir.filePath(QStringLiteral("link"));
        ASSERT_TRUE(QFile::link(target, path));
    }
    QString why;
    const std::optional<QString> token = api_token::readFile(path, &why);
    if (!c.refusal) {
        ASSERT_TRUE(token.has_value()) << why.toStdString();
        // Both accepted rows must give this same text: the blanks around it, the line end and the
        // second line are dropped, while the blank inside stays.
        EXPECT_EQ(*token, QStringLiteral("s3cret token"));
        return;
    }
    EXPECT_FALSE(token.has_value());
    EXPECT_TRUE(why.contains(QLatin1String(c.refusal))) << why.toStdString();
}

// OwnerReadOnly shows that write permission is not needed, and that spaces and a CR at the ends
// are cut. GroupReadable and WorldReadable each add a single permission to an accepted file. Empty
// holds only a line end, which leaves nothing to use as a token.
INSTANTIATE_TEST_SUITE_P(
    Table, ApiTokenFile,
    ::testing::Values(
        TokenFileCase{"OwnerOnly", "s3cret token\nignored\n", kOwnerOnly},
        TokenFileCase{"OwnerReadOnly", "  s3cret token  \r\n", QFileDevice::ReadOwner},
        TokenFileCase{"GroupReadable", "s3cret token\n", kOwnerOnly | QFileDevice::ReadGroup,
                      TokenFileCase::File, "by others"},
        TokenFileCase{"WorldReadable", "s3cret token\n", kOwnerOnly | QFileDevice::ReadOther,
                      TokenFileCase::File, "by others"},
        TokenFileCase{"SymbolicLink", "s3cret token\n", kOwnerOnly, TokenFileCase::SymbolicLink,
                      "symbolic link"},
        TokenFileCase{"Directory", "", kOwnerOnly, TokenFileCase::Directory, "not a regular"},
        TokenFileCase{"Missing", "", kOwnerOnly, TokenFileCase::Missing, "does not exist"},
        TokenFileCase{"Empty", "\n", kOwnerOnly, TokenFileCase::File, "no token"},
        TokenFileCase{"TooLarge", QByteArray(5000, 'x'), kOwnerOnly, TokenFileCase::File,
                      "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApiSettings, KeepOnlyTheTokensHashAndRejectBadValues) {
    MemoryStore store;
    // An empty store gives no options, so the API stays off until the switch is saved as on.
    EXPECT_FALSE(api_settings::startOptions(store).has_value());
    ASSERT_TRUE(api_settings::saveSwitch(store, true, 9000));
    ASSERT_TRUE(api_settings::saveToken(store, QStringLiteral("s3cret")));
    EXPECT_FALSE(store.read(settings::kApiTokenHash)->contains(QStringLiteral("s3cret")));
    const std::optional<LocalApiOptions> options = api_settings::startOptions(store);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->port, 9000);
    EXPECT_EQ(options->tokenHash, api_token::hash(QStringLiteral("s3cret")));
    EXPECT_TRUE(options->address.isLoopback());

    // Written straight to the store, past the save functions, as a settings file changed by hand
    // would be. load() falls back to the default port instead of taking 80, and drops a token
    // value that is not a valid hash, so plain text never passes for one.
    store.write(settings::kApiPort, QStringLiteral("80"));
    store.write(settings::kApiTokenHash, QStringLiteral("s3cret"));
    const api_settings::Saved saved = api_settings::load(store);
    EXPECT_EQ(saved.port, api_settings::kDefaultPort);
    EXPECT_TRUE(saved.tokenHash.isEmpty());
}
} // namespace
