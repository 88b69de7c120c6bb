/*
 * Picks one private temporary folder per process: a fixed name in the runtime folder if that
 * passes the ownership and mode check, else a fresh mkdtemp folder. shared() makes the choice once
 * and hands a fallback folder to a static cleanup object that deletes it at normal exit.
 */
#include "platform/engine/PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace rz {

namespace {

// Removes the mkdtemp fallback with the files the process left in it.
struct FallbackCleanup {
    // Stays empty when the runtime folder is used, so that folder is left in place at exit.
    std::filesystem::path folder;
    ~FallbackCleanup()
    {
        if (folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

bool PrivateTempFolder::isPrivateFolder(const std::filesystem::path& folder)
{
    struct stat info {};
    // lstat does not follow a link, so a link to a private folder is refused as well.
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // The mask covers all group and other bits: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and
    // fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> PrivateTempFolder::make(const std::string& runtimeDir, const std::string& tmpDir,
                                                             bool& fallbackMade)
{
    fallbackMade = false;
    std::filesystem::path runtime(runtimeDir);
    if (runtime.is_absolute() && isPrivateFolder(runtime)) {
        std::filesystem::path folder = runtime / "ReziziRiza";
        // EEXIST only says that the name is taken, perhaps by a file or a link, so the result is
        // checked again before use.
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
            if (isPrivateFolder(folder))
                return folder;
        }
    }

    std::filesystem::path base(tmpDir);
    if (!base.is_absolute())
        base = "/tmp";
    std::string pattern = (base / "reziziriza-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return std::nullopt;
    fallbackMade = true;
    return std::filesystem::path(buffer.data());
}

std::optional<std::filesystem::path> PrivateTempFolder::shared()
{
    static std::once_flag once;
    static std::optional<std::filesystem::path> folder;
    static FallbackCleanup cleanup;
    // A failure is remembered too: later calls return nothing without another try.
    std::call_once(once, [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* tmp = std::getenv("TMPDIR");
        bool fallbackMade = false;
        folder = make(runtime ? runtime : "", tmp ? tmp : "", fallbackMade);
        if (folder && fallbackMade)
            cleanup.folder = *folder;
    });
    return folder;
}

} // namespace rz
