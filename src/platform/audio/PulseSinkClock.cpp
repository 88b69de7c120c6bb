#include "platform/audio/PulseSinkClock.h"

#include <cstdint>
#include <string>

namespace rz {

namespace {

struct SinkLook {
    PulseConnection* connection = nullptr;
    pa_usec_t latency = 0;
    bool hardware = true;
};

struct SourceLook {
    PulseConnection* connection = nullptr;
    std::uint32_t monitorOf = PA_INVALID_INDEX;
    std::string master; // the source a filter source was made from
};

void sinkInfo(pa_context*, const pa_sink_info* info, int, void* userdata)
{
    auto* look = static_cast<SinkLook*>(userdata);
    if (info) {
        look->latency = info->latency;
        look->hardware = (info->flags & PA_SINK_HARDWARE) != 0;
    }
    look->connection->notify();
}

void sourceInfo(pa_context*, const pa_source_info* info, int, void* userdata)
{
    auto* look = static_cast<SourceLook*>(userdata);
    if (info) {
        look->monitorOf = info->monitor_of_sink;
        if (const char* master = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_MASTER_DEVICE))
            look->master = master;
    }
    look->connection->notify();
}

void done(pa_context*, int, void* userdata)
{
    static_cast<PulseConnection*>(userdata)->notify();
}

// The monitored sink of source `index`, or of the source named `name` when index is invalid.
SourceLook lookAtSource(PulseConnection& connection, std::uint32_t index, const std::string& name)
{
    SourceLook look{.connection = &connection, .master = {}};
    pa_operation* op = nullptr;
    {
        PulseConnection::Lock lock(connection);
        pa_context* context = connection.context();
        if (!context || !connection.contextReady())
            return look;
        op = index != PA_INVALID_INDEX ? pa_context_get_source_info_by_index(context, index, &sourceInfo, &look)
                                       : pa_context_get_source_info_by_name(context, name.c_str(), &sourceInfo, &look);
    }
    if (!connection.finish(op))
        return SourceLook{.connection = &connection, .master = {}};
    return look;
}

bool restartIfFarAhead(PulseConnection& connection, std::uint32_t sink, std::chrono::milliseconds farAhead)
{
    if (sink == PA_INVALID_INDEX)
        return false;
    SinkLook look{.connection = &connection};
    pa_operation* op = nullptr;
    {
        PulseConnection::Lock lock(connection);
        pa_context* context = connection.context();
        if (!context || !connection.contextReady())
            return false;
        op = pa_context_get_sink_info_by_index(context, sink, &sinkInfo, &look);
    }
    if (!connection.finish(op) || look.hardware || look.latency <= pa_usec_t(std::chrono::microseconds(farAhead).count()))
        return false;
    pa_operation* suspend = nullptr;
    pa_operation* resume = nullptr;
    {
        PulseConnection::Lock lock(connection);
        pa_context* context = connection.context();
        if (!context || !connection.contextReady())
            return false;
        // The server takes requests of one client in order: the resume follows the suspend.
        suspend = pa_context_suspend_sink_by_index(context, sink, 1, &done, &connection);
        resume = pa_context_suspend_sink_by_index(context, sink, 0, &done, &connection);
    }
    const bool suspended = connection.finish(suspend);
    return connection.finish(resume) && suspended;
}

std::uint32_t deviceOf(PulseConnection& connection, pa_stream* stream)
{
    PulseConnection::Lock lock(connection);
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY ? pa_stream_get_device_index(stream) : PA_INVALID_INDEX;
}

} // namespace

bool restartPlaybackSinkIfFarAhead(PulseConnection& connection, pa_stream* stream, std::chrono::milliseconds farAhead)
{
    return restartIfFarAhead(connection, deviceOf(connection, stream), farAhead);
}

bool restartRecordedSinkIfFarAhead(PulseConnection& connection, pa_stream* stream, std::chrono::milliseconds farAhead)
{
    const std::uint32_t source = deviceOf(connection, stream);
    if (source == PA_INVALID_INDEX)
        return false;
    // A recording of a monitor itself listens to the sink as it runs, and is left to it (no
    // microphone is a monitor: the device catalogue leaves them out). A microphone made of a
    // monitor by a filter source hears the filter's master.
    const SourceLook recorded = lookAtSource(connection, source, {});
    if (recorded.monitorOf != PA_INVALID_INDEX || recorded.master.empty())
        return false;
    return restartIfFarAhead(connection, lookAtSource(connection, PA_INVALID_INDEX, recorded.master).monitorOf, farAhead);
}

} // namespace rz
