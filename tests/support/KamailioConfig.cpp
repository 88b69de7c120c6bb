/*
 * Writes a complete kamailio configuration into a folder and runs kamailio from it. start() ties
 * the steps together: it picks a port, has write() put it into the file, and launches what
 * command() returns. write() and command() agree on the file name kamailio.cfg, so a change to one
 * needs the other. `port` is final only after start() returns, because each attempt replaces it.
 */
#include "support/KamailioConfig.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rz::test {

// For the folder /tmp/k this gives unix:/tmp/k/kamailio_ctl. write() puts the same text into the
// config, so the server and its clients agree on the place.
std::string KamailioConfig::controlSocket(const std::filesystem::path& folder)
{
    return "unix:" + (folder / "kamailio_ctl").string();
}

std::filesystem::path KamailioConfig::write(const std::filesystem::path& folder) const
{
    // Each user becomes one assignment that runs when the table is set up, such as
    // $sht(users=>alice) = "secret"; and the routing script looks passwords up there by the From
    // user.
    std::ostringstream users;
    for (const auto& [name, password] : this->users)
        users << "    $sht(users=>" << name << ") = \"" << password << "\";\n";

    std::ostringstream cfg;
    // The order inside request_route matters. Requests within a dialog leave first, so they are
    // neither challenged nor looked up. REGISTER ends in its own branch. An INVITE is challenged
    // only when its From user is in the table; other callers go straight on to the lookup. The
    // credentials are removed before forwarding, and record_route() comes before t_relay() so that
    // later requests of the dialog pass through here again. With maxExpires at 0 the max_expires
    // line is left out.
    cfg << "#!KAMAILIO\n"
           "debug=2\n"
           "log_stderror=yes\n"
           "children=2\n"
           "auto_aliases=no\n"
           "listen=udp:127.0.0.1:" << port << "\n"
           "alias=\"127.0.0.1:" << port << "\"\n"
           "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n"
           "loadmodule \"kex.so\"\n"
           "loadmodule \"corex.so\"\n"
           "loadmodule \"tm.so\"\n"
           "loadmodule \"tmx.so\"\n"
           "loadmodule \"sl.so\"\n"
           "loadmodule \"rr.so\"\n"
           "loadmodule \"pv.so\"\n"
           "loadmodule \"maxfwd.so\"\n"
           "loadmodule \"usrloc.so\"\n"
           "loadmodule \"registrar.so\"\n"
           "loadmodule \"textops.so\"\n"
           "loadmodule \"siputils.so\"\n"
           "loadmodule \"xlog.so\"\n"
           "loadmodule \"sanity.so\"\n"
           "loadmodule \"auth.so\"\n"
           "loadmodule \"htable.so\"\n"
           "loadmodule \"ctl.so\"\n"
           "modparam(\"usrloc\", \"db_mode\", 0)\n"
           "modparam(\"ctl\", \"binrpc\", \"" << controlSocket(folder) << "\")\n"
           "modparam(\"htable\", \"htable\", \"users=>size=4;\")\n"
           "modparam(\"rr\", \"append_fromtag\", 1)\n"
        << (maxExpires > 0 ? "modparam(\"registrar\", \"max_expires\", " + std::to_string(maxExpires) + ")\n" : std::string()) <<
           "\n"
           "event_route[htable:mod-init] {\n" << users.str() << "}\n"
           "\n"
           "request_route {\n"
           "    if (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
           "    if (has_totag()) {\n"
           "        if (loose_route()) { t_relay(); exit; }\n"
           "        if (is_method(\"ACK\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
           "        sl_send_reply(\"404\", \"Not here\");\n"
           "        exit;\n"
           "    }\n"
           "    if (is_method(\"CANCEL\")) { if (t_check_trans()) { t_relay(); } exit; }\n"
           "    if (is_method(\"REGISTER\")) {\n"
           "        if (!pv_auth_check(\"$fd\", \"$sht(users=>$fU)\", \"0\", \"1\")) { auth_challenge(\"$fd\", \"1\"); exit; }\n"
           "        if (!save(\"location\")) { sl_reply_error(); }\n"
           "        exit;\n"
           "    }\n"
           "    if (is_method(\"INVITE\") && $sht(users=>$fU) != $null) {\n"
           "        if (!pv_auth_check(\"$fd\", \"$sht(users=>$fU)\", \"0\", \"1\")) { auth_challenge(\"$fd\", \"1\"); exit; }\n"
           "        consume_credentials();\n"
           "    }\n"
           "    record_route();\n"
           "    if (!lookup(\"location\")) { sl_send_reply(\"404\", \"Not Found\"); exit; }\n"
           "    t_relay();\n"
           "    exit;\n"
           "}\n";

    const auto path = folder / "kamailio.cfg";
    std::ofstream out(path);
    out << cfg.str();
    // Writing to a stream that could not be opened leaves it failed, so a missing folder is
    // noticed here.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::unique_ptr<PeerProcess> KamailioConfig::start(const std::filesystem::path& folder)
{
    // A port that was free a moment ago can be taken by another test before kamailio binds
    // it; kamailio then quits with "Address already in use" and starts again on another.
    std::unique_ptr<PeerProcess> process;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = freeUdpPort();
        write(folder);
        process = PeerProcess::start(command(folder), folder / "kamailio.log");
        if (!process)
            return nullptr;
        // Also ends when kamailio quits, so a failed bind does not cost the full ten seconds.
        waitUntil([&] { return process->holdsUdpPort(port) || !process->running(); }, std::chrono::seconds(10));
        // Only a lost port is worth another attempt; a broken config would fail the same way
        // again. The process returned may therefore have quit, or still run without holding the
        // port, and the caller has to check.
        if (process->running() || process->log().find("Address already in use") == std::string::npos)
            break;
    }
    return process;
}

std::vector<std::string> KamailioConfig::command(const std::filesystem::path& folder) const
{
    // Staying in the foreground keeps the started pid kamailio's own, which running() and
    // holdsUdpPort() rely on.
    return {"kamailio", "-f", (folder / "kamailio.cfg").string(), "-DD", "-E", "-w", folder.string(),
            "-P", (folder / "kamailio.pid").string(), "-Y", folder.string()};
}

} // namespace rz::test
