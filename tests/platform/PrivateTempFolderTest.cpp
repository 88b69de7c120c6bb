#include "platform/engine/PrivateTempFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rz {
namespace private_temp_folder_test {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p)
{
    struct stat info {};
    lstat(p.c_str(), &info);
    return info.st_mode & 07777;
}

class PrivateTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(tmp);
    }

    // With this runtime folder: a fresh mkdtemp folder under `tmp`, private and not
    // predictable.
    void expectFallback(const std::string& runtimeDir, int line)
    {
        SCOPED_TRACE(line);
        bool fallbackMade = false;
        std::optional<fs::path> folder = PrivateTempFolder::make(runtimeDir, tmp, fallbackMade);
        ASSERT_TRUE(folder);
        EXPECT_TRUE(fallbackMade);
        EXPECT_EQ(folder->parent_path(), tmp);
        EXPECT_EQ(folder->filename().string().rfind("reziziriza-", 0), 0u);
        EXPECT_EQ(modeOf(*folder), 0700u);
    }

    test::TempDir root;
    fs::path runtime = root / "run";
    fs::path tmp = root / "tmp";
};

TEST_F(PrivateTempFolderTest, UsesItsOwnFolderInThePrivateRuntimeFolder)
{
    bool fallbackMade = true;
    auto folder = PrivateTempFolder::make(runtime, tmp, fallbackMade);
    ASSERT_TRUE(folder);
    EXPECT_FALSE(fallbackMade);
    EXPECT_EQ(*folder, runtime / "ReziziRiza");
    EXPECT_EQ(modeOf(*folder), 0700u);
    // The next start finds it again.
    EXPECT_EQ(PrivateTempFolder::make(runtime, tmp, fallbackMade), folder);
}

TEST_F(PrivateTempFolderTest, AnythingUntrustworthyInTheRuntimeFolderIsLeftAloneForAFreshFolder)
{
    // No runtime folder at all, or a relative one.
    expectFallback("", __LINE__);
    expectFallback("run", __LINE__);

    // A runtime folder others can enter.
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
    expectFallback(runtime, __LINE__);
    EXPECT_FALSE(fs::exists(runtime / "ReziziRiza"));
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    // Our name taken by a link to somewhere else, or by a folder others can read.
    fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, runtime / "ReziziRiza");
    expectFallback(runtime, __LINE__);
    fs::remove(runtime / "ReziziRiza");
    fs::create_directory(runtime / "ReziziRiza");
    fs::permissions(runtime / "ReziziRiza", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    expectFallback(runtime, __LINE__);
    EXPECT_EQ(modeOf(runtime / "ReziziRiza"), 0705u);

    // Two fallbacks never share a folder.
    bool fallbackMade = false;
    auto first = PrivateTempFolder::make("", tmp, fallbackMade);
    auto second = PrivateTempFolder::make("", tmp, fallbackMade);
    EXPECT_NE(first, second);
}

} // namespace private_temp_folder_test
} // namespace rz
