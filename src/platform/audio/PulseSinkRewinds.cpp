/*
 * Decides whether a sink takes back audio it has already mixed when a late frame arrives. Two
 * blocking lookups fetch the server's identity and one sink's description, each through a callback
 * that fills a struct on the caller's stack and wakes the waiting thread. The overload taking a
 * connection walks from sink to master with them and builds a chain; the overload taking a chain
 * judges it without touching the server. Whatever cannot be established counts as "does not
 * rewind".
 */
#include "platform/audio/PulseSinkRewinds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace rz {

namespace pulse_sink_rewinds {

// PulseAudio itself; pipewire-pulse calls itself "PulseAudio (on PipeWire …)".
constexpr std::string_view pulseAudioServer = "pulseaudio";

// Sinks that rewind themselves: a sound card's (with a latency that follows its streams, as
// on the timer) and a null sink.
constexpr std::array rewindingDevices{std::string_view("module-alsa-card.c"), std::string_view("module-alsa-sink.c"),
                                      std::string_view("module-null-sink.c")};

// Filter sinks that pass a rewind on to the sink they play into.
constexpr std::array rewindingFilters{std::string_view("module-remap-sink.c"), std::string_view("module-echo-cancel.c"),
                                      std::string_view("module-ladspa-sink.c"),
                                      std::string_view("module-virtual-sink.c"),
                                      std::string_view("module-equalizer-sink.c"),
                                      std::string_view("module-virtual-surround-sink.c")};

// Filters on filters deeper than this are not followed.
constexpr std::size_t deepestChain = 4;

// Exact comparison: a driver name with a different suffix or path does not match.
bool among(std::string_view driver, std::span<const std::string_view> drivers)
{
    return std::find(drivers.begin(), drivers.end(), driver) != drivers.end();
}

struct ServerLook {
    PulseConnection* connection = nullptr;
    // Stays unset when the server reported failure, which differs from a server that answered
    // without a name.
    std::optional<std::string> name;
    std::string defaultSink;
};

struct SinkLook {
    PulseConnection* connection = nullptr;
    // Unset until an entry arrives, so a sink that does not exist ends as "nothing".
    std::optional<SinkDescription> sink;
};

void serverInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* look = static_cast<ServerLook*>(userdata);
    if (info) {
        look->name = info->server_name ? info->server_name : "";
        look->defaultSink = info->default_sink_name ? info->default_sink_name : "";
    }
    look->connection->notify();
}

void sinkInfo(pa_context*, const pa_sink_info* info, int, void* userdata)
{
    auto* look = static_cast<SinkLook*>(userdata);
    if (info) {
        SinkDescription sink{.driver = info->driver ? info->driver : "",
                             .dynamicLatency = (info->flags & PA_SINK_DYNAMIC_LATENCY) != 0,
                             .master = {}};
        // The property list belongs to the server's answer and ends with the callback, hence the
        // copy into a string.
        if (const char* master = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_MASTER_DEVICE))
            sink.master = master;
        look->sink = std::move(sink);
    }
    look->connection->notify();
}

// The lock covers only the start of the request. It is released before the wait so that the loop
// thread can deliver the answer into `look`.
std::optional<ServerLook> lookAtServer(PulseConnection& connection)
{
    ServerLook look{.connection = &connection, .name = {}, .defaultSink = {}};
    pa_operation* op = nullptr;
    {
        PulseConnection::Lock lock(connection);
        pa_context* context = connection.context();
        if (!context || !connection.contextReady())
            return std::nullopt;
        op = pa_context_get_server_info(context, &serverInfo, &look);
    }
    if (!connection.finish(op) || !look.name)
        return std::nullopt;
    return look;
}

// Starts under the lock and waits without it, as lookAtServer does.
std::optional<SinkDescription> lookAtSink(PulseConnection& connection, const std::string& name)
{
    SinkLook look{.connection = &connection, .sink = {}};
    pa_operation* op = nullptr;
    {
        PulseConnection::Lock lock(connection);
        pa_context* context = connection.context();
        if (!context || !connection.contextReady())
            return std::nullopt;
        op = pa_context_get_sink_info_by_name(context, name.c_str(), &sinkInfo, &look);
    }
    if (!connection.finish(op))
        return std::nullopt;
    return look.sink;
}

} // namespace pulse_sink_rewinds

// Walks from the stream's sink towards the device and says yes only on reaching a known device
// through known filters. For example, a remap sink whose master is a dynamic-latency ALSA card
// gives true; the same card with fixed latency gives false.
bool sinkRewindsLateWrites(std::string_view serverName, std::span<const SinkDescription> chain)
{
    using namespace pulse_sink_rewinds;
    if (serverName != pulseAudioServer)
        return false;
    for (const SinkDescription& sink : chain.first(std::min(chain.size(), deepestChain))) {
        // A sink whose latency is fixed mixes ahead by that whatever a stream asks for.
        if (!sink.dynamicLatency)
            return false;
        // A device ends the chain, so one that names a master is not taken for a device.
        if (among(sink.driver, rewindingDevices))
            return sink.master.empty();
        if (!among(sink.driver, rewindingFilters) || sink.master.empty())
            return false;
    }
    // The chain ended on a filter, was empty, or has four filters before its device.
    return false;
}

// One round trip for the server and one for each sink followed, at most five in all.
bool sinkRewindsLateWrites(PulseConnection& connection, const std::string& sink)
{
    using namespace pulse_sink_rewinds;
    const std::optional<ServerLook> server = lookAtServer(connection);
    if (!server)
        return false;
    std::vector<SinkDescription> chain;
    std::string next = sink.empty() ? server->defaultSink : sink;
    // The length limit also ends the walk if masters refer to each other in a circle.
    while (!next.empty() && chain.size() < deepestChain) {
        std::optional<SinkDescription> found = lookAtSink(connection, next);
        if (!found)
            return false;
        next = found->master;
        chain.push_back(std::move(*found));
    }
    return sinkRewindsLateWrites(server->name.value_or(""), chain);
}

} // namespace rz
