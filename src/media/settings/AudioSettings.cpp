/*
 * Turns the audio preference into JSON text and back into an AudioSettings value. Reading runs
 * from decode through fromJson to small read helpers, which overwrite a field only when its key is
 * present, so a missing key leaves the field's default. Once the fields are read, values of older
 * versions are migrated and stamped with the current version. Writing runs from encode through
 * toJson and uses the same keys and raw enum texts that reading expects.
 */
#include "media/settings/AudioSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace rz {

namespace {

using json = nlohmann::json;

// Looks a key up; a null value counts as missing, as an absent optional would be written.
const json* member(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The pointer refers into object, so object must outlive it.
    return &*it;
}

// Integers may arrive written as 3.0 by other writers; a fraction or a value outside the
// range of int is the wrong type.
bool readInt(const json& object, const char* key, int& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (value->is_number_integer()) {
        // Unsigned numbers are compared unsigned: 18446744073709551615 read as int64_t would turn
        // into -1 and pass the range check below.
        if (value->is_number_unsigned()) {
            auto v = value->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return false;
            out = static_cast<int>(v);
            return true;
        }
        auto v = value->get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value->is_number_float()) {
        double v = value->get<double>();
        // The range is tested before the cast, because converting an out-of-range double to int is
        // undefined. 3.0 becomes 3, while 3.5 differs from its truncated value and fails.
        if (!std::isfinite(v) || v != std::trunc(v) || v < std::numeric_limits<int>::min()
            || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool readDouble(const json& object, const char* key, double& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_number())
        return false;
    // Integers are accepted too, so 1 reads as 1.0. A value that is not finite is still stored in
    // out, so the caller must discard the result on false, as fromJson does.
    out = value->get<double>();
    return std::isfinite(out);
}

bool readBool(const json& object, const char* key, bool& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_boolean())
        return false;
    out = value->get<bool>();
    return true;
}

bool readText(const json& object, const char* key, std::optional<std::string>& out)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

template <typename Enum, typename Parse>
bool readEnum(const json& object, const char* key, Enum& out, Parse parse)
{
    const json* value = member(object, key);
    if (!value)
        return true;
    if (!value->is_string())
        return false;
    // The match is exact: "Light" for a noise suppression level is unknown and fails rather than
    // falling back to the default.
    auto parsed = parse(value->get_ref<const std::string&>());
    if (!parsed)
        return false;
    out = *parsed;
    return true;
}

} // namespace

std::optional<AudioSettings> AudioSettings::fromJson(const json& object)
{
    if (!object.is_object())
        return std::nullopt;

    AudioSettings s;
    std::optional<int> storedVersion;
    // s.version already holds the current version, so a missing one has to be noted separately;
    // otherwise an unversioned value would skip the migration.
    if (member(object, "version")) {
        int stored = 0;
        if (!readInt(object, "version", stored))
            return std::nullopt;
        storedVersion = stored;
    }
    // The chain stops at the first failing key; fields filled before it are dropped together with
    // s.
    const bool ok = readText(object, "inputDeviceID", s.inputDeviceID)
                    && readText(object, "outputDeviceUID", s.outputDeviceUID)
                    && readInt(object, "inputChannel", s.inputChannel)
                    && readEnum(object, "processingMode", s.processingMode, processingModeFromRaw)
                    && readEnum(object, "echoMode", s.echoMode, echoModeFromRaw)
                    && readDouble(object, "micGain", s.micGain)
                    && readEnum(object, "noiseSuppression", s.noiseSuppression, noiseSuppressionFromRaw)
                    && readBool(object, "highPass", s.highPass)
                    && readBool(object, "echoDucking", s.echoDucking)
                    && readBool(object, "agc", s.agc);
    if (!ok)
        return std::nullopt;

    // Below version 2 these four fields are replaced even if their keys were present. An empty
    // object therefore ends with echoMode off, whereas a default-constructed AudioSettings has
    // ducking.
    if (!storedVersion || *storedVersion < 2) {
        s.noiseSuppression = NoiseSuppression::light;
        s.echoDucking = false;
        s.processingMode = ProcessingMode::automatic;
        s.echoMode = EchoMode::off;
    } else if (*storedVersion == 2) {
        s.processingMode = ProcessingMode::automatic;
        // In version 2 the echoDucking flag alone decides: true gives ducking, false or missing
        // gives off, whatever echoMode was read.
        s.echoMode = s.echoDucking ? EchoMode::ducking : EchoMode::off;
    }
    s.version = currentVersion;
    return s;
}

std::optional<AudioSettings> AudioSettings::decode(std::string_view text)
{
    json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return fromJson(parsed);
}

json AudioSettings::toJson() const
{
    json object = json::object();
    if (inputDeviceID)
        object["inputDeviceID"] = *inputDeviceID;
    if (outputDeviceUID)
        object["outputDeviceUID"] = *outputDeviceUID;
    object["inputChannel"] = inputChannel;
    object["processingMode"] = std::string(rawValue(processingMode));
    object["echoMode"] = std::string(rawValue(echoMode));
    // A NaN or infinite gain is dumped as null, which reads back as missing and so as the default
    // 1.0.
    object["micGain"] = micGain;
    object["noiseSuppression"] = std::string(rawValue(noiseSuppression));
    object["highPass"] = highPass;
    object["echoDucking"] = echoDucking;
    object["agc"] = agc;
    object["version"] = version;
    return object;
}

std::string AudioSettings::encode() const
{
    // Device names may hold any bytes the sound server reports; replace what is not UTF-8
    // rather than fail the whole preference.
    return toJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace rz
