#include "platform/desktop/PulseHeadsetMuteMonitor.h"

#include "platform/desktop/PulseSubscriber.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace rz {

namespace {

void release(pa_operation* op)
{
    if (op)
        pa_operation_unref(op);
}

} // namespace

// One watch, from setHandler until the handler is taken away. Everything but the
// constructor, the destructor and `watchedSource` runs on the loop thread with its lock held.
class PulseHeadsetMuteMonitor::Session {
public:
    Session(const Options& options, std::function<void(bool)> report)
        : report_(std::move(report)),
          subscriber_({.server = options.server,
                       .mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE
                                                                   | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                                                   | PA_SUBSCRIPTION_MASK_SERVER),
                       .retry = options.retry},
                      {.ready = [this](pa_context* context) { refresh(context); },
                       .lost =
                           [this] {
                               // Pending requests died with the connection; their
                               // callbacks never run.
                               inFlight_.clear();
                               watched_.reset();
                               setWatchedName({});
                           },
                       .event = [this](pa_context* context, pa_subscription_event_type_t type,
                                       std::uint32_t index) { onEvent(context, type, index); }})
    {
        subscriber_.start();
    }

    ~Session() { subscriber_.stop(); }

    // Not on the loop thread: the request goes out under the loop's lock.
    void unmuteWatched()
    {
        PulseConnection::Lock lock(subscriber_.connection());
        if (!subscriber_.connection().contextReady() || !watched_ || !watched_->muted)
            return;
        release(pa_context_set_source_mute_by_index(subscriber_.connection().context(), watched_->index, 0, nullptr, nullptr));
    }

    std::string watchedSource()
    {
        std::lock_guard guard(nameMutex_);
        return watchedName_;
    }

private:
    struct Source {
        std::string name;
        bool muted = false;
        bool monitor = false;
    };
    // One reading of what decides the source in use and its flag: the default source, the
    // sources our streams record from, and every source. The server answers the three
    // requests in order, so the reading is complete when the last one ends.
    struct Reading {
        Session* session;
        std::string defaultSource;
        std::vector<std::uint32_t> ownSources;
        std::map<std::uint32_t, Source> sources;
        int remaining = 3;
        bool failed = false;
    };

    void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index)
    {
        // Volume changes of other sources (a program's gain control) come often and never
        // matter; everything else may change the source in use or its flag.
        const bool otherSourceChanged = (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE
                                        && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE
                                        && watched_ && watched_->index != index;
        if (!otherSourceChanged)
            refresh(context);
    }

    void refresh(pa_context* context)
    {
        auto reading = std::make_unique<Reading>();
        reading->session = this;
        Reading* r = reading.get();
        pa_operation* ops[] = {pa_context_get_server_info(context, &Session::serverInfo, r),
                               pa_context_get_source_output_info_list(context, &Session::sourceOutput, r),
                               pa_context_get_source_info_list(context, &Session::source, r)};
        for (pa_operation*& op : ops) {
            if (!op) {
                r->failed = true;
                --r->remaining;
            }
            release(op);
        }
        if (r->remaining > 0)
            inFlight_.push_back(std::move(reading));
    }

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata)
    {
        auto* r = static_cast<Reading*>(userdata);
        if (info && info->default_source_name)
            r->defaultSource = info->default_source_name;
        else if (!info)
            r->failed = true;
        r->session->partDone(r);
    }

    static void sourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata)
    {
        auto* r = static_cast<Reading*>(userdata);
        if (eol == 0 && info && PulseSubscriber::ownStream(info->proplist))
            r->ownSources.push_back(info->source);
        if (eol < 0)
            r->failed = true;
        if (eol)
            r->session->partDone(r);
    }

    static void source(pa_context*, const pa_source_info* info, int eol, void* userdata)
    {
        auto* r = static_cast<Reading*>(userdata);
        if (eol == 0 && info)
            r->sources[info->index] = {info->name ? info->name : "", info->mute != 0,
                                       info->monitor_of_sink != PA_INVALID_INDEX};
        if (eol < 0)
            r->failed = true;
        if (eol)
            r->session->partDone(r);
    }

    void partDone(Reading* r)
    {
        if (--r->remaining > 0)
            return;
        if (!r->failed)
            evaluate(*r);
        std::erase_if(inFlight_, [r](const std::unique_ptr<Reading>& p) { return p.get() == r; });
    }

    void evaluate(const Reading& r)
    {
        std::optional<std::uint32_t> inUse;
        for (std::uint32_t index : r.ownSources) {
            auto it = r.sources.find(index);
            if (it != r.sources.end() && !it->second.monitor) {
                inUse = index;
                break;
            }
        }
        if (!inUse) {
            for (const auto& [index, source] : r.sources)
                if (source.name == r.defaultSource)
                    inUse = index;
        }
        if (!inUse) {
            watched_.reset();
            setWatchedName({});
            return;
        }
        const Source& source = r.sources.at(*inUse);
        if (watched_ && watched_->index == *inUse && watched_->muted != source.muted)
            report_(source.muted);
        watched_ = Watched{*inUse, source.muted};
        setWatchedName(source.name);
    }

    void setWatchedName(std::string name)
    {
        std::lock_guard guard(nameMutex_);
        watchedName_ = std::move(name);
    }

    struct Watched {
        std::uint32_t index;
        bool muted;
    };

    std::function<void(bool)> report_;
    std::optional<Watched> watched_;
    std::mutex nameMutex_;
    std::string watchedName_; // with nameMutex_: read on the main thread
    std::vector<std::unique_ptr<Reading>> inFlight_;
    PulseSubscriber subscriber_; // last: stops before the fields above go
};

PulseHeadsetMuteMonitor::PulseHeadsetMuteMonitor() : PulseHeadsetMuteMonitor(Options{}) {}

PulseHeadsetMuteMonitor::PulseHeadsetMuteMonitor(Options options) : options_(std::move(options)) {}

PulseHeadsetMuteMonitor::~PulseHeadsetMuteMonitor()
{
    session_.reset();
}

void PulseHeadsetMuteMonitor::setHandler(std::function<void(bool muted)> onChange)
{
    session_.reset();
    onChange_ = std::move(onChange);
    if (!onChange_)
        return;
    const std::uint64_t generation = ++generation_;
    session_ = std::make_unique<Session>(options_, [this, generation](bool muted) {
        // From the loop thread to the main thread; dropped when the watch it belongs to has
        // ended meanwhile.
        QMetaObject::invokeMethod(
            &mainThread_,
            [this, generation, muted] {
                if (generation == generation_ && onChange_)
                    onChange_(muted);
            },
            Qt::QueuedConnection);
    });
}

void PulseHeadsetMuteMonitor::clearSourceMute()
{
    if (session_)
        session_->unmuteWatched();
}

std::string PulseHeadsetMuteMonitor::watchedSource() const
{
    return session_ ? session_->watchedSource() : std::string();
}

} // namespace rz
