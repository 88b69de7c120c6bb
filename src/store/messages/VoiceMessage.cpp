/*
 * Reads a message record from its stored JSON and chooses the text it is shown under.
 */
#include "store/messages/VoiceMessage.h"

#include "store/files/JsonFields.h"

namespace rz {

// The first that exists wins: name, then number, then a fixed word. A message with neither gives
// "Unbekannt".
QString VoiceMessage::title() const
{
    if (name)
        return *name;
    if (!number.isEmpty())
        return number;
    return QStringLiteral("Unbekannt");
}

std::optional<VoiceMessage> VoiceMessage::fromJson(const QJsonValue& value)
{
    // One field that throws RecordReadError rejects the whole record, so a half-filled message
    // never reaches the caller.
    try {
        JsonFields f(value);
        VoiceMessage m;
        m.id = f.uuid(QStringLiteral("id"));
        m.number = f.string(QStringLiteral("number"));
        m.name = f.optionalString(QStringLiteral("name"));
        m.date = f.time(QStringLiteral("date"));
        m.duration = f.number(QStringLiteral("duration"));
        m.fileName = f.string(QStringLiteral("fileName"));
        m.isNew = f.boolean(QStringLiteral("isNew"));
        m.whileBusy = f.boolean(QStringLiteral("whileBusy"));
        m.transcript = f.optionalString(QStringLiteral("transcript"));
        m.transcribing = f.optionalBool(QStringLiteral("transcribing"));
        return m;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace rz
