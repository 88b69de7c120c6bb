/*
 * Reads and writes the settings as one JSON object. Reading starts from a default-constructed
 * value and overwrites what the keys supply, so the struct's initial values serve as reading
 * defaults too, except for the hold pause. The first key that does not read discards everything
 * gathered before it.
 */
#include "store/settings/AnnouncementSettings.h"

#include "store/files/JsonFields.h"

namespace rz {

std::optional<AnnouncementSettings> AnnouncementSettings::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        AnnouncementSettings s;
        // Without its key a rule keeps its own default: immediate stays at ringThrough, noAnswer
        // and busy at record.
        auto rule = [&](const QString& key, AnnouncementRule& field) {
            if (f.has(key))
                field = f.record<AnnouncementRule>(key);
        };
        rule(QStringLiteral("immediate"), s.immediate);
        rule(QStringLiteral("noAnswer"), s.noAnswer);
        // The fallback is the field itself, so a missing key leaves 20. A stored 3 is taken as it
        // is, although the setter for QML starts at 5.
        s.noAnswerSeconds = f.optionalInteger(QStringLiteral("noAnswerSeconds")).value_or(s.noAnswerSeconds);
        rule(QStringLiteral("busy"), s.busy);
        s.maxRecordingSeconds = f.optionalInteger(QStringLiteral("maxRecordingSeconds")).value_or(s.maxRecordingSeconds);
        s.beepBeforeRecording = f.optionalBool(QStringLiteral("beepBeforeRecording")).value_or(s.beepBeforeRecording);
        s.holdMusicEnabled = f.optionalBool(QStringLiteral("holdMusicEnabled")).value_or(s.holdMusicEnabled);
        s.holdGreetingID = f.optionalUuid(QStringLiteral("holdGreetingID"));
        // Stored settings without the key pause not at all (see the header).
        s.holdPauseSeconds = f.optionalInteger(QStringLiteral("holdPauseSeconds")).value_or(0);
        return s;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject AnnouncementSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("immediate"), immediate.toJson());
    o.insert(QStringLiteral("noAnswer"), noAnswer.toJson());
    o.insert(QStringLiteral("noAnswerSeconds"), noAnswerSeconds);
    o.insert(QStringLiteral("busy"), busy.toJson());
    o.insert(QStringLiteral("maxRecordingSeconds"), maxRecordingSeconds);
    o.insert(QStringLiteral("beepBeforeRecording"), beepBeforeRecording);
    o.insert(QStringLiteral("holdMusicEnabled"), holdMusicEnabled);
    if (holdGreetingID)
        o.insert(QStringLiteral("holdGreetingID"), JsonFields::uuidText(*holdGreetingID));
    // Written even at the fresh value of 7: a missing key reads as 0, so leaving it out would
    // change the pause on the next load.
    o.insert(QStringLiteral("holdPauseSeconds"), holdPauseSeconds);
    return o;
}

} // namespace rz
