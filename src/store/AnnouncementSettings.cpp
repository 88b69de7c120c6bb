/*
 * Converts the announcement settings to and from JSON. Reading is lenient about missing keys,
 * which take the defaults given here, but a RecordReadError from any field discards the whole
 * record, so a caller never gets half-read settings. Both directions spell out the same keys, and
 * a renamed key must change in both.
 */
#include "store/AnnouncementSettings.h"

#include "store/JsonFields.h"

namespace rz {

std::optional<AnnouncementSettings> AnnouncementSettings::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        AnnouncementSettings s;
        // The fallback rules are switched off and name no greeting; they differ only in the
        // action, which is ringThrough for immediate and record for the other two.
        auto rule = [&](const QString& key, AnnouncementRule fallback) {
            return f.has(key) ? f.record<AnnouncementRule>(key) : fallback;
        };
        s.immediate = rule(QStringLiteral("immediate"), {false, std::nullopt, AnnouncementAction::ringThrough});
        s.noAnswer = rule(QStringLiteral("noAnswer"), {false, std::nullopt, AnnouncementAction::record});
        s.noAnswerSeconds = f.optionalInteger(QStringLiteral("noAnswerSeconds")).value_or(20);
        s.busy = rule(QStringLiteral("busy"), {false, std::nullopt, AnnouncementAction::record});
        s.maxRecordingSeconds = f.optionalInteger(QStringLiteral("maxRecordingSeconds")).value_or(120);
        s.beepBeforeRecording = f.optionalBool(QStringLiteral("beepBeforeRecording")).value_or(true);
        s.holdMusicEnabled = f.optionalBool(QStringLiteral("holdMusicEnabled")).value_or(false);
        s.holdGreetingID = f.optionalUuid(QStringLiteral("holdGreetingID"));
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
    // An unset greeting is left out instead of written as null; fromJson() reads this key as
    // optional.
    if (holdGreetingID)
        o.insert(QStringLiteral("holdGreetingID"), JsonFields::uuidText(*holdGreetingID));
    o.insert(QStringLiteral("holdPauseSeconds"), holdPauseSeconds);
    return o;
}

} // namespace rz
