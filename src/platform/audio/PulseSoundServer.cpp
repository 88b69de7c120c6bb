/*
 * Answers questions about the sound server's devices and volumes, and watches them for changes.
 * Requests share one connection: each takes the mutex, makes sure the connection stands, starts
 * its operations under the loop lock, then waits with that lock released while callbacks fill a
 * request struct on the stack. A watch has its own connection and keeps the last known ports and
 * defaults, so that it can tell real changes from other events. When its server goes away, a timer
 * on the loop tries to connect again.
 */
#include "platform/audio/PulseSoundServer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include <sys/time.h>

namespace rz {

namespace {

// Copies keys and values, since the list is only borrowed from the server's answer.
std::map<std::string, std::string> propertiesOf(const pa_proplist* list)
{
    std::map<std::string, std::string> result;
    if (!list)
        return result;
    // The iterator's cursor; it must start as null to begin at the first key.
    void* state = nullptr;
    while (const char* key = pa_proplist_iterate(list, &state)) {
        // Binary entries have no text form and are of no use to the catalogue.
        if (const char* value = pa_proplist_gets(list, key))
            result.emplace(key, value);
    }
    return result;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Serves sink and source ports alike, as both have a name and a type. The name is searched as well
// because a port's type may be unknown: "analog-output-headphones" counts as headphones by its
// name alone.
template <typename PortInfo>
void readActivePort(const PortInfo* port, SoundServerState::Endpoint& out)
{
    // Devices without ports, such as null sinks, keep the endpoint's default port fields.
    if (!port || !port->name)
        return;
    out.activePort = port->name;
    out.activePortIsHeadphones = port->type == PA_DEVICE_PORT_TYPE_HEADPHONES
                                 || port->type == PA_DEVICE_PORT_TYPE_HEADSET || contains(out.activePort, "headphone");
    out.activePortIsDisplay = port->type == PA_DEVICE_PORT_TYPE_HDMI || contains(out.activePort, "hdmi")
                              || contains(out.activePort, "displayport");
}

// The fields sinks and sources share, under the same names.
template <typename Info>
SoundServerState::Endpoint commonEndpointFields(const Info& info)
{
    SoundServerState::Endpoint e;
    e.index = info.index;
    e.name = info.name ? info.name : "";
    e.description = info.description ? info.description : "";
    e.driver = info.driver ? info.driver : "";
    // The invalid index means that no card is behind the device; the field then keeps its default
    // instead of carrying that number.
    if (info.card != PA_INVALID_INDEX)
        e.card = info.card;
    e.channels = info.sample_spec.channels;
    e.rate = info.sample_spec.rate;
    readActivePort(info.active_port, e);
    e.properties = propertiesOf(info.proplist);
    return e;
}

SoundServerState::Endpoint endpointFrom(const pa_sink_info& info)
{
    SoundServerState::Endpoint e = commonEndpointFields(info);
    e.hardwareVolume = (info.flags & PA_SINK_HW_VOLUME_CTRL) != 0;
    return e;
}

SoundServerState::Endpoint endpointFrom(const pa_source_info& info)
{
    SoundServerState::Endpoint e = commonEndpointFields(info);
    // A source that is no monitor carries the invalid index here.
    e.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    e.hardwareVolume = (info.flags & PA_SOURCE_HW_VOLUME_CTRL) != 0;
    return e;
}

SoundServerState::Card cardFrom(const pa_card_info& info)
{
    return {info.index, info.name ? info.name : "", propertiesOf(info.proplist)};
}

// Collects the four answers of one state() request. Callbacks run on the loop thread.
struct StateRequest {
    PulseConnection* connection;
    SoundServerState state;
    // Set by any of the answers and never cleared, so one failed part discards the whole state.
    bool failed = false;

    // The server answer comes as a single call without an end marker, so it wakes the waiter at
    // once, unlike the list answers.
    static void server(pa_context*, const pa_server_info* info, void* self)
    {
        auto* r = static_cast<StateRequest*>(self);
        if (info) {
            r->state.defaultSink = info->default_sink_name ? info->default_sink_name : "";
            r->state.defaultSource = info->default_source_name ? info->default_source_name : "";
        } else {
            r->failed = true;
        }
        r->connection->notify();
    }
    // The type of `info` selects the matching endpointFrom overload when collect's parameters are
    // deduced.
    static void sink(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* r = static_cast<StateRequest*>(self);
        r->collect(r->state.sinks, info, eol, endpointFrom);
    }
    static void source(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* r = static_cast<StateRequest*>(self);
        r->collect(r->state.sources, info, eol, endpointFrom);
    }
    static void card(pa_context*, const pa_card_info* info, int eol, void* self)
    {
        auto* r = static_cast<StateRequest*>(self);
        r->collect(r->state.cards, info, eol, cardFrom);
    }

    // One answer of a list request: an entry (eol 0), the end (eol > 0) or a failure (eol < 0).
    template <typename Entry, typename Info>
    void collect(std::vector<Entry>& list, const Info* info, int eol, Entry (*read)(const Info&))
    {
        // The end marker carries no entry, so `info` is read only when eol is 0. With two sinks
        // the calls are 0, 0, 1: two entries are added, and only the third call wakes the waiter.
        if (eol < 0)
            failed = true;
        else if (eol == 0 && info)
            list.push_back(read(*info));
        if (eol)
            connection->notify();
    }
};

// Receives the answer to a lookup of one source by name. It must outlive the operation, as the
// callback writes into it from the loop thread.
struct VolumeRequest {
    PulseConnection* connection;
    // Stays empty when the server knows no such source.
    std::optional<pa_cvolume> volume;

    static void source(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* r = static_cast<VolumeRequest*>(self);
        if (eol == 0 && info)
            r->volume = info->volume;
        if (eol)
            r->connection->notify();
    }
};

// Follows the server's subscription events on a connection of its own and turns them into
// one call of `onChange` per change that matters. Everything but the constructor and the
// destructor runs on the loop thread.
class PulseWatch : public SoundServer::Watch {
public:
    // Blocks until the first connect has settled and the first answers are in, each wait bounded
    // by the timeout. A server that is not there is no failure: the watch then starts with a retry
    // pending.
    PulseWatch(const PulseSoundServer::Options& options, std::function<void()> onChange)
        : retry_(options.watchRetry), onChange_(std::move(onChange)),
          connection_(PulseConnection::Options{.server = options.server, .timeout = options.timeout})
    {
        // Connects before the listener is set, so the first successful connection is not reported
        // as a returning server.
        const bool ready = connection_.connect();
        std::vector<pa_operation*> started;
        {
            PulseConnection::Lock lock(connection_);
            connection_.setStateListener([this](pa_context_state_t state) { stateChanged(state); });
            // Looked at again under the lock: a server that went away right after the
            // connect was not heard by the listener yet.
            if (ready && connection_.contextReady())
                started = begin();
            else
                scheduleRetry();
        }
        // The watch counts as started once the server has taken the subscription and told
        // what it has now, so that every later change is compared with the right state.
        for (pa_operation* op : started)
            connection_.finish(op);
    }

    // Everything is undone under the loop lock, so no callback runs halfway through it.
    ~PulseWatch() override
    {
        PulseConnection::Lock lock(connection_);
        // Set before the disconnect, because ending the connection may itself change its state,
        // and that must neither call onChange_ nor arm a new retry.
        stopped_ = true;
        if (retryEvent_) {
            connection_.api()->time_free(retryEvent_);
            retryEvent_ = nullptr;
        }
        connection_.disconnect();
    }

private:
    using Map = std::map<std::uint32_t, std::string>; // index → active port

    // Every notification goes through here, so none reaches the owner once stopped_ is set.
    void report()
    {
        if (!stopped_)
            onChange_();
    }

    // Reports the loss of a server and its return once each. Attempts that fail in between find
    // ready_ already false and only see to the next retry.
    void stateChanged(pa_context_state_t state)
    {
        if (stopped_)
            return;
        if (state == PA_CONTEXT_READY) {
            // Only reconnections arrive here; the server is back, and with it its devices.
            for (pa_operation* op : begin())
                release(op);
            report();
            return;
        }
        const bool wasReady = ready_;
        ready_ = false;
        if (wasReady)
            report(); // the server went away, and every device with it
        scheduleRetry();
    }

    // Subscribes and learns the present devices and defaults without reporting them.
    // Returns the operations started, for the caller to wait for or release.
    std::vector<pa_operation*> begin()
    {
        // Must run with the loop lock held or on the loop thread, as it touches the context and
        // the maps.
        std::vector<pa_operation*> ops;
        pa_context* context = connection_.context();
        if (!context)
            return ops;
        ready_ = true;
        // Indexes belong to one run of the server; after a reconnection the same number may mean
        // another device.
        sinks_.clear();
        sources_.clear();
        // Makes the next server answer a starting point to compare with, not a change.
        haveDefaults_ = false;
        pa_context_set_subscribe_callback(context, &PulseWatch::event, this);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                                              | PA_SUBSCRIPTION_MASK_SERVER);
        // The subscription is requested before the lists, so a device appearing in between still
        // raises an event. The other order would leave a gap in which it went unnoticed.
        for (pa_operation* op : {pa_context_subscribe(context, mask, &PulseWatch::done, this),
                                 pa_context_get_server_info(context, &PulseWatch::serverInfo, this),
                                 pa_context_get_sink_info_list(context, &PulseWatch::primeSink, this),
                                 pa_context_get_source_info_list(context, &PulseWatch::primeSource, this)})
            if (op)
                ops.push_back(op);
        return ops;
    }

    // Gives up only our reference; the operation goes on and its callback still runs. This is how
    // the loop thread starts requests, since it cannot wait for answers that it has to deliver
    // itself.
    static void release(pa_operation* op)
    {
        if (op)
            pa_operation_unref(op);
    }

    // Arms a single one-shot timer. While one is pending further calls do nothing, so a burst of
    // state changes leads to one attempt.
    void scheduleRetry()
    {
        if (stopped_ || retryEvent_ || !connection_.api())
            return;
        timeval when;
        pa_gettimeofday(&when);
        // The timer takes an absolute time in microseconds: a retry of 2000 ms is added as
        // 2,000,000.
        pa_timeval_add(&when, static_cast<pa_usec_t>(retry_.count()) * PA_USEC_PER_MSEC);
        retryEvent_ = connection_.api()->time_new(connection_.api(), &when, &PulseWatch::retryNow, this);
    }

    static void retryNow(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
    {
        auto* w = static_cast<PulseWatch*>(self);
        api->time_free(event);
        // Cleared before connecting, so that a failure of this attempt can arm the next timer, and
        // so that the destructor does not free the event twice.
        w->retryEvent_ = nullptr;
        if (!w->stopped_)
            w->connection_.startConnect();
    }

    // Only wakes the constructor's wait; whether the subscription was accepted is not looked at.
    static void done(pa_context*, int, void* self) { static_cast<PulseWatch*>(self)->connection_.notify(); }

    // Stores the port without reporting it, in contrast to sinkInfo, which answers an event and
    // goes through seen().
    static void primeSink(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        auto* w = static_cast<PulseWatch*>(self);
        if (eol == 0 && info)
            w->sinks_[info->index] = portName(info->active_port);
        if (eol)
            w->connection_.notify();
    }

    // Leaves monitors out of the map, which is what lets a later removal tell a microphone from a
    // monitor.
    static void primeSource(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* w = static_cast<PulseWatch*>(self);
        if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX)
            w->sources_[info->index] = portName(info->active_port);
        if (eol)
            w->connection_.notify();
    }

    // A device without an active port yields an empty name, so gaining or losing a port also
    // counts as a move.
    template <typename PortInfo>
    static std::string portName(const PortInfo* port)
    {
        return port && port->name ? port->name : "";
    }

    // A sink or a microphone source appeared or changed: report it when it is new, or when
    // its active port moved (headphones plugged into the jack).
    void seen(Map& known, std::uint32_t index, const std::string& port)
    {
        // With a sink known on "speaker", an answer with "speaker" again (a volume change, say) is
        // silent, while "headphones" updates the entry and reports once.
        auto it = known.find(index);
        if (it == known.end()) {
            known.emplace(index, port);
            report();
        } else if (it->second != port) {
            it->second = port;
            report();
        }
    }

    // The end marker needs no handling, because nobody waits for a lookup started from an event.
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
    {
        if (eol == 0 && info) {
            auto* w = static_cast<PulseWatch*>(self);
            w->seen(w->sinks_, info->index, portName(info->active_port));
        }
    }

    // Here a new monitor is dropped before it reaches the map, so its appearance is as silent as
    // its removal.
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX) {
            auto* w = static_cast<PulseWatch*>(self);
            w->seen(w->sources_, info->index, portName(info->active_port));
        }
    }

    // Answers both the first request of begin() and those started by server events; haveDefaults_
    // tells the two apart.
    static void serverInfo(pa_context*, const pa_server_info* info, void* self)
    {
        auto* w = static_cast<PulseWatch*>(self);
        // Done before the null check, so that a waiting constructor is woken by a failed answer
        // too.
        w->connection_.notify();
        if (!info)
            return;
        std::string sink = info->default_sink_name ? info->default_sink_name : "";
        std::string source = info->default_source_name ? info->default_source_name : "";
        // Server events need not concern the defaults. Only a different name counts: after "a" and
        // "b", an answer "a" and "c" reports, while a repeated "a" and "b" does not.
        const bool changed = w->haveDefaults_ && (sink != w->defaultSink_ || source != w->defaultSource_);
        w->defaultSink_ = std::move(sink);
        w->defaultSource_ = std::move(source);
        w->haveDefaults_ = true;
        if (changed)
            w->report();
    }

    // Most events carry only an index, so this starts a lookup whose callback decides whether
    // there is news. Removals are settled at once from the maps, as a removed device can no longer
    // be looked up.
    static void event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self)
    {
        auto* w = static_cast<PulseWatch*>(self);
        // `type` packs two values in one number: what the event is about, and whether it is new,
        // changed or removed.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            release(pa_context_get_server_info(context, &PulseWatch::serverInfo, self));
            return;
        }
        // The subscription mask admits sinks, sources and the server only, and the server was
        // dealt with above, so what is not a sink here is a source.
        Map& known = facility == PA_SUBSCRIPTION_EVENT_SINK ? w->sinks_ : w->sources_;
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // Monitors were never recorded, so their removal passes unnoticed.
            if (known.erase(index))
                w->report();
            return;
        }
        // New and changed devices are looked at first: a new source may be a monitor, and a
        // change is only news when the active port moved (not on every volume change).
        if (facility == PA_SUBSCRIPTION_EVENT_SINK)
            release(pa_context_get_sink_info_by_index(context, index, &PulseWatch::sinkInfo, self));
        else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
            release(pa_context_get_source_info_by_index(context, index, &PulseWatch::sourceInfo, self));
    }

    std::chrono::milliseconds retry_;
    std::function<void()> onChange_;
    // The two maps are separate because sinks and sources are numbered independently; index 1 can
    // exist in both.
    Map sinks_;
    Map sources_;
    std::string defaultSink_;
    std::string defaultSource_;
    bool haveDefaults_ = false;
    // True from begin() until the connection is next lost; it makes a loss reportable just once.
    bool ready_ = false;
    bool stopped_ = false;
    // The pending retry timer, or null. It belongs to the loop, so it has to be freed before the
    // connection goes.
    pa_time_event* retryEvent_ = nullptr;
    // Last, so that it goes first: its loop thread must stop before the fields above go.
    PulseConnection connection_;
};

} // namespace

// Does not connect; the first request does. options_ is declared before connection_ and therefore
// already filled when the connection reads it.
PulseSoundServer::PulseSoundServer(Options options)
    : options_(std::move(options)),
      connection_(PulseConnection::Options{.server = options_.server, .timeout = options_.timeout}),
      reconnect_(options_.retryAfterFailure)
{
}

// Created on the first call, which the language makes safe against several threads calling at
// once. The static pointer keeps the object alive until the process ends.
std::shared_ptr<PulseSoundServer> PulseSoundServer::session()
{
    static const std::shared_ptr<PulseSoundServer> shared = std::make_shared<PulseSoundServer>(Options{});
    return shared;
}

// Asks for everything at once and waits afterwards, so the four answers cost about one round trip.
// The result is whole or nothing: no partly filled state leaves this method.
std::optional<SoundServerState> PulseSoundServer::state()
{
    std::lock_guard guard(mutex_);
    // The loop thread is turned away because the answers would have to arrive on the very thread
    // that waits for them.
    if (connection_.inLoopThread() || !reconnect_.ensureConnected(connection_))
        return std::nullopt;

    StateRequest request{&connection_, {}, false};
    pa_operation* ops[4] = {};
    {
        PulseConnection::Lock lock(connection_);
        pa_context* context = connection_.context();
        if (!context)
            return std::nullopt;
        ops[0] = pa_context_get_server_info(context, &StateRequest::server, &request);
        ops[1] = pa_context_get_sink_info_list(context, &StateRequest::sink, &request);
        ops[2] = pa_context_get_source_info_list(context, &StateRequest::source, &request);
        ops[3] = pa_context_get_card_info_list(context, &StateRequest::card, &request);
    }
    // finish() stands first in the && on purpose: each operation has to be finished even after one
    // has failed, because the callbacks write into `request` on this stack.
    bool complete = true;
    for (pa_operation* op : ops)
        complete = connection_.finish(op) && complete;
    if (!complete || request.failed)
        return std::nullopt;

    // Gives callers an order that does not depend on how the server lists its devices.
    auto byIndex = [](const auto& a, const auto& b) { return a.index < b.index; };
    std::sort(request.state.sinks.begin(), request.state.sinks.end(), byIndex);
    std::sort(request.state.sources.begin(), request.state.sources.end(), byIndex);
    std::sort(request.state.cards.begin(), request.state.cards.end(), byIndex);
    // A member of a local is not moved implicitly; without std::move the lists would be copied.
    return std::move(request.state);
}

// Connects if needed, so the public methods need no check of their own. They must already hold
// mutex_, which is not taken again here.
std::optional<pa_cvolume> PulseSoundServer::volumeOfSource(const std::string& sourceName)
{
    if (sourceName.empty() || connection_.inLoopThread() || !reconnect_.ensureConnected(connection_))
        return std::nullopt;
    VolumeRequest request{&connection_, std::nullopt};
    pa_operation* op = nullptr;
    {
        PulseConnection::Lock lock(connection_);
        if (connection_.context())
            op = pa_context_get_source_info_by_name(connection_.context(), sourceName.c_str(), &VolumeRequest::source,
                                                    &request);
    }
    // A volume without channels cannot be averaged or written back, so it counts as no answer.
    if (!connection_.finish(op) || !request.volume || request.volume->channels == 0)
        return std::nullopt;
    return request.volume;
}

// Averages the channels into one number on a scale where PA_VOLUME_NORM is 1.0. Half of the normal
// level gives 0.5, and one and a half times that level is cut to 1.0.
std::optional<double> PulseSoundServer::sourceVolume(const std::string& sourceName)
{
    std::lock_guard guard(mutex_);
    const std::optional<pa_cvolume> volume = volumeOfSource(sourceName);
    if (!volume)
        return std::nullopt;
    // The server allows amplification above its normal level; the scale here ends there.
    return std::min(1.0, static_cast<double>(pa_cvolume_avg(&*volume)) / PA_VOLUME_NORM);
}

// Reads the source first and then writes, both under one hold of mutex_, so no other request on
// this object comes between. An unknown source or a missing server makes the call end quietly.
void PulseSoundServer::setSourceVolume(const std::string& sourceName, double volume)
{
    std::lock_guard guard(mutex_);
    // The channel count of the source decides the shape of the volume to write.
    const std::optional<pa_cvolume> current = volumeOfSource(sourceName);
    if (!current)
        return;
    // NaN is caught first, because std::clamp would pass it through and rounding it to an integer
    // has no defined result.
    const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    pa_cvolume target;
    // All channels get the same level, so a former difference between left and right is levelled
    // out. A volume of 0.25 becomes a quarter of PA_VOLUME_NORM.
    pa_cvolume_set(&target, current->channels, static_cast<pa_volume_t>(std::lround(clamped * PA_VOLUME_NORM)));
    pa_operation* write = nullptr;
    {
        PulseConnection::Lock lock(connection_);
        if (connection_.context())
            write = pa_context_set_source_volume_by_name(
                connection_.context(), sourceName.c_str(), &target,
                [](pa_context*, int, void* c) { static_cast<PulseConnection*>(c)->notify(); }, &connection_);
    }
    // Waits until the server has answered, so a read that follows comes after the write. The
    // outcome is not passed on.
    connection_.finish(write);
}

// The watch copies the options and opens its own connection, so it neither takes mutex_ nor
// depends on this object staying alive.
std::unique_ptr<SoundServer::Watch> PulseSoundServer::watch(std::function<void()> onChange)
{
    return std::make_unique<PulseWatch>(options_, std::move(onChange));
}

} // namespace rz
