/*
 * Looks for a relative path in the running program's folder and then in its parents, taking the
 * first regular file.
 */
#include "platform/engine/ProgramFiles.h"

#include <system_error>

namespace rz {

namespace fs = std::filesystem;

std::optional<fs::path> ProgramFiles::find(const fs::path& relative)
{
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return find(relative, program);
}

std::optional<fs::path> ProgramFiles::find(const fs::path& relative, const fs::path& program)
{
    if (relative.empty() || relative.is_absolute() || program.empty())
        return std::nullopt;
    fs::path folder = program.parent_path();
    // For /usr/bin/x the folders are /usr/bin, /usr and /. The root is its own parent, so the loop
    // stops there instead of testing it again.
    for (int level = 0; level < 4 && !folder.empty(); ++level) {
        fs::path candidate = folder / relative;
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
        if (folder == folder.root_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

} // namespace rz
