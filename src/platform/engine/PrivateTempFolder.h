#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rz {

// A folder for the program's temporary files that no other user can read, replace or plant
// files in: "ReziziRiza" inside the session's runtime folder ($XDG_RUNTIME_DIR, which is the
// user's own and mode 0700), or, without a usable runtime folder, a fresh mkdtemp folder
// under $TMPDIR or /tmp, removed again when the process ends. Never a predictable name in a
// folder other users can write to.
class PrivateTempFolder {
public:
    // The folder of this process, made on first use; nothing when neither place works.
    static std::optional<std::filesystem::path> shared();

    // The choice behind shared(), with the environment given: an existing "ReziziRiza"
    // folder in the runtime folder is used only when it is a real folder (not a link) of
    // this user with no access for others; anything else there is left alone and the
    // fallback used. `fallbackMade` tells whether the result is a fresh mkdtemp folder.
    static std::optional<std::filesystem::path> make(const std::string& runtimeDir, const std::string& tmpDir,
                                                     bool& fallbackMade);

    // A real folder (not a link) owned by this user with no access for group or others.
    static bool isPrivateFolder(const std::filesystem::path& folder);
};

} // namespace rz
