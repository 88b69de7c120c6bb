// What the SIP client plays: announcement plans made from rules, and the hold music.
#include "store/greetings/GreetingLibrary.h"

#include "store/StoreContext.h"
#include "store/settings/StoreSettings.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/engine/PrivateTempFolder.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace rz {

namespace {

// Applied when the audio is built, so a larger stored setting is cut there: 90 seconds become 60.
constexpr int longestHoldPauseSeconds = 60;

} // namespace

std::optional<AnnouncementPlan> GreetingLibrary::plan(const AnnouncementRule& rule)
{
    // A rule that is off, an unknown greeting and audio that cannot be converted all end without a
    // plan. The order leaves the possibly slow conversion until last.
    if (!rule.enabled)
        return std::nullopt;
    std::optional<Greeting> found = greeting(rule.greetingID);
    if (!found)
        return std::nullopt;
    std::optional<Samples> samples = telephoneSamples(*found);
    if (!samples)
        return std::nullopt;
    AnnouncementPlan plan;
    // Moving is fine here because telephoneSamples hands out a copy; the cache keeps its own.
    plan.samples = std::move(*samples);
    plan.action = rule.action;
    // Recording limit and beep come from the general announcement settings, not from the rule
    // passed in.
    plan.maxRecordingSeconds = settings_->announcementSettings().maxRecordingSeconds;
    plan.beep = settings_->announcementSettings().beepBeforeRecording;
    plan.resumeAfter = false;
    return plan;
}

std::optional<GreetingLibrary::Samples> GreetingLibrary::holdMusicSamples()
{
    if (!settings_->announcementSettings().holdMusicEnabled)
        return std::nullopt;
    if (std::optional<Greeting> found = greeting(settings_->announcementSettings().holdGreetingID)) {
        if (std::optional<Samples> samples = telephoneSamples(*found)) {
            // A pause of 5 appends 5 × sampleRate zero samples, which is silence; zero or less
            // appends nothing. The cached greeting stays without the pause, so a changed setting
            // takes effect on the next call.
            int pause = std::min(settings_->announcementSettings().holdPauseSeconds, longestHoldPauseSeconds);
            if (pause >= 1)
                samples->resize(samples->size() + std::size_t(pause) * TelephoneAudio::sampleRate, 0);
            return samples;
        }
    }
    // Also reached when a hold greeting is set but its record or audio cannot be had, so the
    // caller hears the melody.
    return TelephoneAudio::builtInHoldMelody();
}

std::optional<QUrl> GreetingLibrary::builtInHoldMelodyURL() const
{
    // In the program's private temporary folder: a fixed name in the shared /tmp could be
    // planted or read by another user.
    std::optional<std::filesystem::path> folder =
        context_.temporaryFolder().isEmpty() ? PrivateTempFolder::shared()
                                   : std::optional(std::filesystem::path(QFile::encodeName(context_.temporaryFolder()).toStdString()));
    if (!folder)
        return std::nullopt;
    std::filesystem::path file = *folder / "reziziriza-wartemelodie.wav";
    struct stat info {};
    // lstat does not follow links, so a symbolic link under this name counts as present and
    // nothing is written through it. An existing file is reused.
    if (::lstat(file.c_str(), &info) != 0) {
        try {
            TelephoneAudio::writeWAV(TelephoneAudio::builtInHoldMelody(), file);
        } catch (const SIPError&) {
        }
    }
    // Asked again after the attempt to write: a failed write shows as a missing file, and a link
    // or folder under the name is turned down.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file.string())));
}

} // namespace rz
