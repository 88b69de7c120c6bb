#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rz::test {

// The 49 torture messages of RFC 4475 live in the shared data folder beside the project;
// empty when it is not there (the tests that need them are skipped).
inline std::filesystem::path tortureFolder()
{
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("RZ_RFC4475_DIR"))
        return dir;
    // The shared folder sits beside the checkout; a work tree may be one level deeper.
    fs::path folder = fs::path(RZ_SOURCE_DIR).parent_path();
    for (int level = 0; level < 3 && !folder.empty(); ++level, folder = folder.parent_path()) {
        if (fs::exists(folder / "shared" / "data" / "rfc4475" / "MANIFEST.tsv"))
            return folder / "shared" / "data" / "rfc4475";
    }
    return {};
}

inline std::string readTortureMessage(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace rz::test
