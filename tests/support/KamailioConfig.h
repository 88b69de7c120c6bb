#pragma once

#include "support/PeerProcess.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rz::test {

// A kamailio registrar and proxy on 127.0.0.1 for tests: REGISTER is answered with a digest
// challenge (qop=auth) and, with the right password, stored in memory; INVITE from a known
// user is challenged too and then routed to the callee's registered contact; in-dialog
// requests follow their route set. Users and passwords live in the config (no database).
struct KamailioConfig {
    std::uint16_t port = 5080;
    std::map<std::string, std::string> users = {{"alice", "secret"}, {"bob", "secret2"}};
    // The longest registration granted, in seconds; 0 grants what the client asks for.
    int maxExpires = 0;

    // Writes `kamailio.cfg` into `folder` (which also takes the pid file and the control
    // socket) and returns its path.
    std::filesystem::path write(const std::filesystem::path& folder) const;
    // The command line that runs it in the foreground, logging to standard error.
    std::vector<std::string> command(const std::filesystem::path& folder) const;
    // Takes a free port, writes the config into `folder` and runs kamailio there (its log in
    // "kamailio.log"), waiting until it listens or has quit; nothing when it cannot be started.
    std::unique_ptr<PeerProcess> start(const std::filesystem::path& folder);
    // The control socket for `kamcmd -s <socket> ul.dump brief` and the like.
    static std::string controlSocket(const std::filesystem::path& folder);
};

} // namespace rz::test
