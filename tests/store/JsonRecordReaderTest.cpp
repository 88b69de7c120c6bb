// The data files' own reader against the reading it replaces (QJsonDocument, then each
// record's fromJson): for every input, both accept the same records or both refuse the file.
#include "RecordBuilders.h"

#include "store/blocking/BlockedNumber.h"
#include "store/files/JsonRecordReader.h"
#include "store/files/JsonWriter.h"
#include "store/greetings/Greeting.h"
#include "store/messages/VoiceMessage.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace rz {
namespace json_record_reader_test {

// The answer to compare with. No value means the input is refused, here for a parse error or for a
// root that is not an array; readArray then judges the records.
template <typename T>
std::optional<QList<T>> reference(const QByteArray& bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return JsonFields::readArray<T>(document.array());
}

template <typename T>
void expectSameReading(const QByteArray& bytes)
{
    std::optional<QList<T>> expected = reference<T>(bytes);
    std::optional<QList<T>> read = JsonRecordReader::readArray<T>(bytes);
    // When both sides refuse, the check passes and there is nothing to compare. The assertion has
    // to come first, because read is dereferenced below on the strength of expected alone.
    ASSERT_EQ(read.has_value(), expected.has_value()) << bytes.toStdString();
    if (expected) {
        EXPECT_TRUE(*read == *expected) << bytes.toStdString();
    }
}

const char* const id = "\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\"";
const QByteArray callKeys = QByteArray("\"number\":\"030 1\",\"direction\":\"missed\",\"startedAt\":732000000.5,\"duration\":0");

// Puts extra behind the required keys of a single record, so it has to start with its own comma.
// Naming a key such as duration again makes it a duplicate, and QJsonDocument's treatment of
// duplicates then decides the expected value.
QByteArray call(const QByteArray& extra)
{
    return "[{" + QByteArray(id) + "," + callKeys + extra + "}]";
}

TEST(JsonRecordReader, ReadsWhatTheWriterWrites)
{
    QList<CallRecord> calls;
    for (int i = 0; i < 50; ++i) {
        CallRecord r = test::call(QStringLiteral("+49 (30) %1").arg(i), i % 3 ? CallDirection::incoming : CallDirection::missed,
                                  TimePoint(732000000.25 + i), i * 1.5);
        // The name mixes quotation marks, a backslash, control characters, umlauts and a character
        // beyond 16 bits, so escapes and multi-byte text both occur. As i is a multiple of 4 here,
        // i % 8 is 0 or 4 and only two different names come up.
        if (i % 4 == 0)
            r.contactName = QStringLiteral("Zoë \"Ångström\" \\ \t Ö\n%1 😀").arg(i % 8);
        // A control character below U+0020 has to be escaped in JSON, so this memo tests that the
        // writer's escape is read back.
        if (i % 5 == 0)
            r.memo = QString(QChar(0x1)) + QStringLiteral("Notiz");
        // Odd rows get an explicit false, which is not the same as leaving the field unset.
        r.callbackNeeded = i % 2 == 0;
        calls.append(r);
    }
    QByteArray bytes = JsonWriter::array(calls);
    expectSameReading<CallRecord>(bytes);
    // The comparison above would also pass if both readers refused the bytes or lost the same
    // value. This check ties the result to the records that were written.
    EXPECT_EQ(JsonRecordReader::readArray<CallRecord>(bytes), calls);

    QList<Contact> contacts{test::person(QStringLiteral("Ida"), QStringLiteral("Ohnesorg"), QStringLiteral("0171 1"))};
    contacts[0].vip = true;
    contacts[0].appleIdentifier = QStringLiteral("card-1");
    expectSameReading<Contact>(JsonWriter::array(contacts));
    Greeting greeting;
    greeting.name = QStringLiteral("Büro");
    greeting.text = QStringLiteral("Guten Tag");
    expectSameReading<Greeting>(JsonWriter::array(QList<Greeting>{greeting}));
    VoiceMessage message;
    message.number = QStringLiteral("030 1");
    message.transcribing = true;
    expectSameReading<VoiceMessage>(JsonWriter::array(QList<VoiceMessage>{message}));
    BlockedNumber blocked;
    blocked.number = QStringLiteral("030 / 1");
    expectSameReading<BlockedNumber>(JsonWriter::array(QList<BlockedNumber>{blocked}));
}

TEST(JsonRecordReader, AcceptsAndRefusesWhatQJsonDocumentDoes)
{
    // The table holds inputs only. The headings in it are not checked, since each expectation
    // comes from QJsonDocument and fromJson when the test runs.
    const QByteArray cases[] = {
        "[]",
        " \r\n\t[ ] \n",
        call(""),
        call(",\"memo\":null,\"contactName\":\"Ida\"") + "  ",
        call(",\"unknown\":{\"a\":[1,2,{\"b\":null}],\"c\":\"x\"}"),
        call(",\"note\":\"\\u00e9\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\""),
        call(",\"duration\":1.5e3"),
        call(",\"duration\":-0.0"),
        call(",\"duration\":1E-2"),
        call(",\"number\":\"doppelt\""),
        "[{\"direction\":\"incoming\"," + QByteArray(id) + ",\"duration\":4,\"startedAt\":1,\"number\":\"2\"}]",
        // QJsonDocument is more lenient than JSON, and so is the reader.
        "\xEF\xBB\xBF[]",
        call(",\"duration\":1."),
        call(",\"duration\":.5"),
        call(",\"duration\":-.5e1"),
        call(",\"note\":\"a\tb\x01\""),
        call(",\"note\":\"\\x\""),
        call(",\"note\":\"\\ud800\""),
        call(",\"duration\":99999999999999999999"),
        // Refused: grammar.
        "",
        "[",
        "[]x",
        "{}",
        "[\x01]",
        call(",\"duration\":01"),
        call(",\"duration\":+1"),
        call(",\"duration\":-"),
        call(",\"duration\":1e"),
        call(",\"duration\":1e400"),
        call(",\"duration\":1e-400"),
        call(",\"note\":\"\\u12\""),
        call(",\"note\":\"\xC3\x28\""),
        call(",\"note\":\"\xFF\""),
        call(",\"note\":\"\\\xC3\xA9\""),
        call(","),
        "[{" + QByteArray(id) + "," + callKeys + "},]",
        "[{" + QByteArray(id) + "," + callKeys + "}{}]",
        call(",\"unknown\":[1,]"),
        call(",\"unknown\":tru"),
        // Refused: records.
        "[1]",
        "[{" + QByteArray(id) + "}]",
        call(",\"direction\":\"verpasst\""),
        call(",\"direction\":null"),
        call(",\"memo\":5"),
        call(",\"callbackNeeded\":\"true\""),
        call(",\"id\":\"0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D\""),
        call(",\"startedAt\":\"1\""),
    };
    // A failed assertion in the helper leaves only the helper, so the remaining cases still run
    // and each failure prints its own bytes.
    for (const QByteArray& bytes : cases)
        expectSameReading<CallRecord>(bytes);
}

// Damage of every kind at random places of a good file: a byte changed, dropped or doubled.
template <typename T>
void expectSameReadingOfDamaged(const QByteArray& good, int rounds)
{
    // With a fixed seed the damage falls on the same places in each run, as long as the good bytes
    // are the same too.
    QRandomGenerator random(20240314);
    // Mostly characters that mean something in JSON, so that damage often gives nearly valid
    // input. The bytes at the end add a control character and halves of a two-byte UTF-8
    // character.
    const char alphabet[] = "[]{},:\" 0123456789.eE+-tfnul\\ux\x01\xC3\xA9";
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes = good;
        // The upper bound is exclusive, so each round does one or two pieces of damage.
        for (int damage = random.bounded(1, 3); damage > 0; --damage) {
            // The place is drawn from the current size, because the damage before it may have
            // shortened or lengthened the bytes.
            qsizetype at = random.bounded(bytes.size());
            switch (random.bounded(3)) {
            // The size of the array includes the closing zero byte, which the - 1 keeps out of the
            // draw.
            case 0: bytes[at] = alphabet[random.bounded(int(sizeof alphabet) - 1)]; break;
            case 1: bytes.remove(at, 1); break;
            default: bytes.insert(at, bytes[at]); break;
            }
        }
        expectSameReading<T>(bytes);
        // Stops at the first disagreement instead of printing thousands. HasFailure covers the
        // whole test, so after a failure with contacts the run with calls ends after its first
        // round.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(JsonRecordReader, AgreesOnDamagedFiles)
{
    QList<Contact> contacts;
    QList<CallRecord> calls;
    for (int i = 0; i < 4; ++i) {
        Contact c = test::person(QStringLiteral("Vorname %1").arg(i), QStringLiteral("Müller"), QStringLiteral("030 %1").arg(i));
        // Fixed ids ending in 0 to 3 keep the good bytes the same from run to run; random ones
        // would make a failure hard to repeat despite the fixed seed.
        c.id = QUuid(QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4%1}").arg(i));
        c.favorite = i % 2;
        if (i == 1)
            c.boxIdentifier = QStringLiteral("7");
        contacts.append(c);
        CallRecord r = test::call(c.phone, i % 2 ? CallDirection::missed : CallDirection::outgoing, TimePoint(7.32e8 + i * 0.25), i);
        r.id = c.id;
        // One record has a note with escaped quotation marks and the others have none, so damage
        // can hit an escape and records differ in their keys.
        r.note = i == 2 ? std::optional<QString>(QStringLiteral("Ansage \"Büro\"")) : std::nullopt;
        r.callbackNeeded = i == 3;
        calls.append(r);
    }
    expectSameReadingOfDamaged<Contact>(JsonWriter::array(contacts), 3000);
    expectSameReadingOfDamaged<CallRecord>(JsonWriter::array(calls), 3000);
}

} // namespace json_record_reader_test
} // namespace rz
