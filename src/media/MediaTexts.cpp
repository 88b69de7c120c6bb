/*
 * Builds the German sentences that contain a name, a number or a reason, and maps device kinds and
 * noise levels to fixed words. The sentences are put together by text(), which returns a string of
 * its own, so callers may drop their arguments afterwards. The two error prefixes are shared state
 * of a kind: the functions that write such errors and the functions that recognise them read the
 * same constants.
 */
#include "media/MediaTexts.h"
#include "media/base/QuotedName.h"
#include "media/devices/AudioDeviceKind.h"
#include "media/settings/NoiseSuppression.h"

#include <cmath>
#include <cstdio>

namespace rz::MediaTexts {

namespace {

std::string text(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {},
                 std::string_view e = {})
{
    // The pieces are views, often of temporaries such as a std::to_string result. Those live until
    // the caller's full expression ends, and by then they have been copied here. The sizes are
    // added up first so that appending needs one allocation at most.
    std::string result;
    result.reserve(a.size() + b.size() + c.size() + d.size() + e.size());
    result.append(a).append(b).append(c).append(d).append(e);
    return result;
}

// isMicrophoneError and isSpeakerError know an error by these beginnings. Another sentence that
// began the same way would be taken for such an error, so a new text must not start with them by
// chance.
constexpr std::string_view microphoneErrorStart = "Mikrofon ";
constexpr std::string_view speakerErrorStart = "Lautsprecher konnte nicht gestartet werden: ";

} // namespace

std::string hostNotFound(std::string_view host)
{
    return text("Die Adresse ", quotedName(host), " wurde nicht gefunden. Ist der Computer im FRITZ!Box-Netz?");
}

std::string portTaken(std::uint16_t port)
{
    return text("UDP-Port ", std::to_string(port), " ist belegt. Ist noch ein anderes Telefonprogramm offen?");
}

std::string datagramTooLong(std::size_t size, std::string_view sender, std::uint16_t port, std::size_t buffer)
{
    // text() takes five pieces at most and this sentence has more, so its second half is joined
    // first and passed on as the fifth piece.
    return text("UDP-Datagramm von ", sender, " an Port ", std::to_string(port),
                text(" verworfen: ", std::to_string(size), " Bytes, mehr als die ", std::to_string(buffer), " Bytes des Empfangspuffers."));
}

std::string unknownCodec(std::uint8_t payloadType)
{
    // The byte is widened to int here, so 101 gives "Typ 101" and not the character with that
    // code.
    return text("Typ ", std::to_string(payloadType));
}

std::string fileNotOpened(std::string_view fileName)
{
    return text("Die Audiodatei ", quotedName(fileName), " konnte nicht geöffnet werden.");
}

std::string fileNotRead(std::string_view fileName)
{
    return text("Die Audiodatei ", quotedName(fileName), " konnte nicht gelesen werden.");
}

std::string notTelephoneWAV(std::string_view fileName)
{
    return text(quotedName(fileName), " ist keine WAV-Datei mit 8 kHz, Mono und 16 Bit.");
}

std::string notSaved(std::string_view fileName, std::string_view reason)
{
    return text(quotedName(fileName), " konnte nicht gespeichert werden: ", reason);
}

std::string_view deviceKind(AudioDeviceKind kind)
{
    // The wording matches germanLabel in AudioDeviceKind.h; a label changed in one place has to be
    // changed in the other, or the same device is named in two ways.
    switch (kind) {
    case AudioDeviceKind::builtIn: return "eingebaut";
    case AudioDeviceKind::bluetooth: return "Bluetooth";
    case AudioDeviceKind::usb: return "USB";
    case AudioDeviceKind::interface: return "Audio-Interface";
    case AudioDeviceKind::display: return "Monitor";
    case AudioDeviceKind::airPlay: return "AirPlay";
    case AudioDeviceKind::virtualDevice: return "virtuell";
    case AudioDeviceKind::aggregate: return "kombiniert";
    case AudioDeviceKind::other: return "Gerät";
    }
    return "Gerät";
}

std::string deviceMenuTitle(std::string_view name, AudioDeviceKind kind)
{
    return text(name, " · ", deviceKind(kind));
}

std::string sampleRate(std::optional<double> hertz)
{
    if (!hertz)
        return "? Hz";
    char number[64];
    // "%.0f" alone would round: 44099.9 would become 44100, while trunc first makes it 44099.
    // snprintf cuts a number too long for the buffer and still terminates it.
    std::snprintf(number, sizeof number, "%.0f", std::trunc(*hertz));
    return text(number, " Hz");
}

std::string headsetReason(std::string_view microphone)
{
    return text(quotedName(microphone), " mit Kopfhörer/Headset – kaum Echo.");
}

std::string roomReason(std::string_view microphone, std::string_view speaker)
{
    return text(quotedName(microphone), " + ", quotedName(speaker), " (Lautsprecher im Raum) – WebRTC-Echounterdrückung.");
}

std::string duckingReason(std::string_view microphone, std::string_view speaker)
{
    return text(quotedName(microphone), " + ", quotedName(speaker),
                " – WebRTC-AEC nur mit Systemstandard-Geräten möglich, einfache Echo-Dämpfung aktiv.");
}

std::string microphoneUnavailable(std::string_view used)
{
    return text("Das gewählte Mikrofon ist nicht verfügbar – verwende ", quotedName(used), ".");
}

std::string speakerUnavailable(std::string_view used)
{
    return text("Der gewählte Lautsprecher ist nicht verfügbar – verwende ", quotedName(used), ".");
}

std::string_view noiseLevel(NoiseSuppression level)
{
    switch (level) {
    case NoiseSuppression::off: return "Aus";
    case NoiseSuppression::light: return "Leicht";
    case NoiseSuppression::medium: return "Mittel";
    case NoiseSuppression::strong: return "Stark";
    }
    // A value outside the enumerators reads as if noise suppression were off.
    return "Aus";
}

std::string microphoneFallback(std::string_view failed, std::string_view used)
{
    return text(quotedName(failed), " funktioniert nicht als Mikrofon – verwende ", quotedName(used), ".");
}

std::string microphoneNotStarting(std::string_view name)
{
    return text(microphoneErrorStart, quotedName(name), " startet nicht.");
}

bool isMicrophoneError(std::string_view text)
{
    // noMicrophone begins with "Kein" and so needs its own comparison. The notices of
    // microphoneFallback and microphoneUnavailable do not match, because a microphone is running
    // or about to be used in their case.
    return text == noMicrophone || text.starts_with(microphoneErrorStart);
}

std::string speakerFallback(std::string_view failed, std::string_view used)
{
    return text(quotedName(failed), " lässt sich nicht als Lautsprecher verwenden – Ton läuft über ", quotedName(used), ".");
}

std::string speakerNotStarting(std::string_view error)
{
    return text(speakerErrorStart, error);
}

bool isSpeakerError(std::string_view text)
{
    // The error's own text follows the prefix and varies, so the beginning alone decides.
    // speakerFallback starts with the quoted device name and does not match.
    return text.starts_with(speakerErrorStart);
}

std::string testSoundFailed(std::string_view error)
{
    return text("Fehler: ", error);
}

std::string inputChannel(int channel)
{
    return text("Eingang ", std::to_string(channel));
}

std::string inputChannelOf(int channel, int channels)
{
    return text("Eingang ", std::to_string(channel), " von ", std::to_string(channels));
}

std::string firstChannelAutomatically(int channels)
{
    // Channels are counted from 1 in these texts: with 4 channels this gives "Eingang 1 von 4
    // (automatisch)".
    return text(inputChannelOf(1, channels), " (automatisch)");
}

std::string noConversion(int kiloHertz)
{
    return text("keine (bereits ", std::to_string(kiloHertz), " kHz)");
}

} // namespace rz::MediaTexts
