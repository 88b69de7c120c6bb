#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

enum class AudioDeviceKind;
enum class NoiseSuppression;

// Every German text of the media layer: the sentences of its errors and notices and the
// display strings of its statistics. The error values, notices and statistics carry them as
// they are; names in them are quoted with quotedName.
namespace MediaTexts {

// ---- Network
std::string hostNotFound(std::string_view host);
inline constexpr std::string_view socketNotOpened = "Netzwerk-Socket konnte nicht geöffnet werden.";
std::string portTaken(std::uint16_t port);
// The log line of a datagram longer than the receive buffer, which is dropped.
std::string datagramTooLong(std::size_t size, std::string_view sender, std::uint16_t port, std::size_t buffer);

// ---- Statistics: what stands for a missing value, and the stream's peer
inline constexpr std::string_view none = "–";
inline constexpr std::string_view remoteUnknown = "– (noch unbekannt)";

// ---- Codecs as the diagnostics name them
inline constexpr std::string_view codecG722 = "G.722 HD (16 kHz)";
inline constexpr std::string_view codecPCMA = "G.711 A-law (PCMA)";
inline constexpr std::string_view codecPCMU = "G.711 \u00B5-law (PCMU)";
std::string unknownCodec(std::uint8_t payloadType);

// ---- Audio files
std::string fileNotOpened(std::string_view fileName);
std::string fileNotRead(std::string_view fileName);
inline constexpr std::string_view outOfMemory = "Zu wenig Speicher für die Audiodatei.";
inline constexpr std::string_view formatNotConvertible = "Dieses Audioformat kann nicht umgewandelt werden.";
inline constexpr std::string_view conversionFailed = "Die Audiodatei konnte nicht umgewandelt werden.";
inline constexpr std::string_view fileEmpty = "Die Audiodatei ist leer.";
inline constexpr std::string_view fileSilent = "Die Audiodatei enthält keinen Ton.";
std::string notTelephoneWAV(std::string_view fileName);
// "„name“ konnte nicht gespeichert werden: " and the reason, one of those below or the
// system's own text.
std::string notSaved(std::string_view fileName, std::string_view reason);
inline constexpr std::string_view diskFull = "Der Speicherplatz reicht nicht.";
inline constexpr std::string_view noWritePermission = "Keine Schreibberechtigung.";
inline constexpr std::string_view folderMissing = "Der Ordner fehlt.";
inline constexpr std::string_view tooLongForWAV = "Die Aufnahme ist zu lang für eine WAV-Datei.";

// ---- Devices
std::string_view deviceKind(AudioDeviceKind kind);
// The name and the kind, as device menus show a device.
std::string deviceMenuTitle(std::string_view name, AudioDeviceKind kind);
// A rate in whole hertz (cut, not rounded), "? Hz" when unknown.
std::string sampleRate(std::optional<double> hertz);
inline constexpr std::string_view systemDefault = "Systemstandard";
inline constexpr std::string_view standardOutput = "Standard";
inline constexpr std::string_view someMicrophone = "Mikrofon";
inline constexpr std::string_view someSpeaker = "Lautsprecher";

// ---- Route policy: why a call's microphone is processed the way it is
inline constexpr std::string_view manualSetting = "Manuelle Einstellung";
inline constexpr std::string_view manualDuckingOnly =
    "Manuell – WebRTC-AEC nur mit Systemstandard-Geräten möglich, einfache Dämpfung aktiv";
inline constexpr std::string_view airPodsReason = "AirPods: Mikrofon und Ton am Ohr – kein Echo, die AirPods filtern selbst.";
std::string headsetReason(std::string_view microphone);
std::string roomReason(std::string_view microphone, std::string_view speaker);
std::string duckingReason(std::string_view microphone, std::string_view speaker);

// ---- Audio engine: notices, errors and statistics
std::string microphoneUnavailable(std::string_view used);
std::string speakerUnavailable(std::string_view used);
inline constexpr std::string_view voiceProcessingFailedReason = " WebRTC-AEC ließ sich nicht starten – einfache Echo-Dämpfung aktiv.";
inline constexpr std::string_view voiceProcessingUnavailable =
    "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination nicht verfügbar.";
inline constexpr std::string_view voiceProcessingChannel = "WebRTC-Sprachverarbeitung";
inline constexpr std::string_view echoVoiceProcessing = "AN (WebRTC)";
inline constexpr std::string_view echoDucking = "einfach (Dämpfung)";
inline constexpr std::string_view echoOff = "AUS";
std::string_view noiseLevel(NoiseSuppression level);
inline constexpr std::string_view noMicrophone = "Kein Mikrofon gefunden.";
std::string microphoneFallback(std::string_view failed, std::string_view used);
std::string microphoneNotStarting(std::string_view name);
bool isMicrophoneError(std::string_view text);
std::string speakerFallback(std::string_view failed, std::string_view used);
std::string speakerNotStarting(std::string_view error);
bool isSpeakerError(std::string_view text);
std::string testSoundFailed(std::string_view error);

// ---- The microphone channel in use
inline constexpr std::string_view stereoMixed = "Stereo gemischt";
inline constexpr std::string_view mono = "Mono";
std::string inputChannel(int channel);
std::string inputChannelOf(int channel, int channels);
std::string firstChannelAutomatically(int channels);

// ---- The rate converter in use
inline constexpr std::string_view converterHighQuality = "FFmpeg-Resampler (höchste Qualität)";
inline constexpr std::string_view converterFallback = "einfach (Rückfall)";
std::string noConversion(int kiloHertz);

} // namespace MediaTexts

} // namespace rz
