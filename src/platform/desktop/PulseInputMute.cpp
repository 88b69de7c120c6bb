/*
 * Turns one wish, muted or not, into mute requests for this process's recording streams. The wish
 * is stored first, then carried out on the loop thread by listing the source outputs: when the
 * connection is ready, when the wish changes, and for a single stream when it opens. Each listed
 * stream reaches applyTo, which compares the wish with the set of streams muted here.
 */
#include "platform/desktop/PulseInputMute.h"

namespace rz {

namespace {

void unrefOperation(pa_operation* op)
{
    if (op)
        pa_operation_unref(op);
}

} // namespace

PulseInputMute::PulseInputMute() : PulseInputMute(Options{}) {}

PulseInputMute::PulseInputMute(Options options)
    : subscriber_({.server = options.server, .mask = PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT, .retry = options.retry},
                  {.ready = [this](pa_context* context) { applyToAll(context); },
                   .lost = [this] { muted_.clear(); }, // the indexes die with the connection
                   .event = [this](pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) {
                       const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                       if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                           muted_.erase(index);
                       else if (kind == PA_SUBSCRIPTION_EVENT_NEW && wanted_)
                           unrefOperation(pa_context_get_source_output_info(context, index, &PulseInputMute::listed, this));
                   }})
{
}

PulseInputMute::~PulseInputMute()
{
    subscriber_.stop();
}

void PulseInputMute::setMuted(bool muted)
{
    // Set before connecting or listing, because the loop thread reads it in applyTo. If the
    // context is not ready yet, the ready handler applies it later.
    wanted_ = muted;
    if (!started_) {
        if (!muted)
            return; // nothing of ours was ever muted
        started_ = true;
        subscriber_.start(); // applies the wish once connected
        return;
    }
    PulseConnection::Lock lock(subscriber_.connection());
    if (subscriber_.connection().contextReady())
        applyToAll(subscriber_.connection().context());
}

void PulseInputMute::applyToAll(pa_context* context)
{
    unrefOperation(pa_context_get_source_output_info_list(context, &PulseInputMute::listed, this));
}

void PulseInputMute::listed(pa_context* context, const pa_source_output_info* info, int eol, void* self)
{
    if (eol == 0 && info)
        static_cast<PulseInputMute*>(self)->applyTo(context, *info);
}

void PulseInputMute::applyTo(pa_context* context, const pa_source_output_info& info)
{
    if (!PulseSubscriber::ownStream(info.proplist))
        return;
    if (wanted_) {
        // A stream already muted by someone else is not recorded, so unmuting leaves it alone. The
        // insert succeeds once per index, so a repeated listing sends no second request.
        if (!info.mute && muted_.insert(info.index).second)
            unrefOperation(pa_context_set_source_output_mute(context, info.index, 1, nullptr, nullptr));
    } else if (muted_.erase(info.index) && info.mute) {
        // The record goes even when the stream was unmuted elsewhere meanwhile; then no request is
        // needed.
        unrefOperation(pa_context_set_source_output_mute(context, info.index, 0, nullptr, nullptr));
    }
}

} // namespace rz
