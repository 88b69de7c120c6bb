#pragma once

#include <filesystem>

namespace rz::test {

// A Unix socket at `path` that accepts connections and never says a word, like a server that
// hangs: clients must give up on it by themselves.
class SilentServer {
public:
    explicit SilentServer(const std::filesystem::path& path);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

private:
    int fd_;
};

} // namespace rz::test
