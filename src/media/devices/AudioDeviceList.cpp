/*
 * Answers lookups from the stored reading alone and returns copies, which stay valid after the
 * list is gone. The default lookups resolve their stored id through device() and then check the
 * direction.
 */
#include "media/devices/AudioDeviceList.h"

namespace rz {

std::vector<AudioDeviceInfo> AudioDeviceList::inputs() const
{
    std::vector<AudioDeviceInfo> result;
    for (const AudioDeviceInfo& d : devices)
        if (d.inputChannels > 0)
            result.push_back(d);
    return result;
}

std::vector<AudioDeviceInfo> AudioDeviceList::outputs() const
{
    std::vector<AudioDeviceInfo> result;
    for (const AudioDeviceInfo& d : devices)
        if (d.outputChannels > 0)
            result.push_back(d);
    return result;
}

std::optional<AudioDeviceInfo> AudioDeviceList::device(const std::string& id) const
{
    for (const AudioDeviceInfo& d : devices)
        if (d.id == id)
            return d;
    return std::nullopt;
}

std::optional<AudioDeviceInfo> AudioDeviceList::defaultInput() const
{
    if (!defaultInputID)
        return std::nullopt;
    auto found = device(*defaultInputID);
    // An id may match nothing in the list, or name a device that only plays. Both count as no
    // default input, so a caller that gets a device can rely on it having input channels.
    if (!found || found->inputChannels == 0)
        return std::nullopt;
    return found;
}

std::optional<AudioDeviceInfo> AudioDeviceList::defaultOutput() const
{
    if (!defaultOutputID)
        return std::nullopt;
    auto found = device(*defaultOutputID);
    if (!found || found->outputChannels == 0)
        return std::nullopt;
    return found;
}

} // namespace rz
