#pragma once

#include <filesystem>
#include <optional>

namespace rz {

// Files that come with the program (helper programs, generated sounds), found as real files
// relative to the running program: installed, "/usr/bin/reziziriza" finds
// "/usr/share/reziziriza/…" and "/usr/libexec/reziziriza/…"; in the build tree, a program in
// any folder below the top finds the same layout at the top ("build/share/reziziriza/…").
class ProgramFiles {
public:
    // `relative` (such as "share/reziziriza/Ansagen/x.mp3") below the program's folder or one
    // of its three nearest parents, the nearest first; nothing when none has it.
    static std::optional<std::filesystem::path> find(const std::filesystem::path& relative);
    // The same from a given program file, for tests.
    static std::optional<std::filesystem::path> find(const std::filesystem::path& relative,
                                                     const std::filesystem::path& program);
};

} // namespace rz
