#pragma once

#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/records/TimePoint.h"

#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace rz {

// Reads a data file (a JSON array of flat records) straight into the records, without a
// document of the whole file in between: a history of 100,000 rows is read in a fraction of
// the time and memory. The JSON grammar is checked as strictly as QJsonDocument checks it,
// and a record is read by the same rules as its fromJson: the keys its writeFields names,
// optional exactly where the field is a std::optional, unknown keys ignored; anything else
// fails the whole file. Texts that repeat (numbers, names, notes) share one string.
class JsonRecordReader {
public:
    template <typename T>
    static std::optional<QList<T>> readArray(QByteArrayView json)
    {
        JsonRecordReader reader(json);
        return reader.array<T>();
    }

    // --- The sink a record's writeFields is run with to read it. A record is made and its
    // writeFields called on it; every field it names is filled from the object's member of
    // that key (writeFields takes the fields as const references of an object that is not
    // const, so writing them is sound).
    template <typename V>
    void field(QLatin1StringView key, const V& target)
    {
        if (failed_)
            return;
        const Member* member = find(key);
        if (!member || member->kind == Kind::null) {
            if constexpr (!isOptional<V>)
                failed_ = true;
            else
                const_cast<V&>(target).reset();
            return;
        }
        if constexpr (isOptional<V>) {
            typename V::value_type value{};
            if (convert(*member, value))
                const_cast<V&>(target) = std::move(value);
            else
                failed_ = true;
        } else {
            if (!convert(*member, const_cast<V&>(target)))
                failed_ = true;
        }
    }

private:
    enum class Kind { string, number, boolTrue, boolFalse, null, other };
    struct Member {
        QByteArrayView key;
        Kind kind = Kind::other;
        qsizetype begin = 0;  // a string: after its opening quote
        qsizetype end = 0;    // a string: at its closing quote
        bool escaped = false;
        QByteArray keyStorage;  // a key written with escapes, decoded
    };

    template <typename V>
    static constexpr bool isOptionalImpl(const std::optional<V>*) { return true; }
    static constexpr bool isOptionalImpl(const void*) { return false; }
    template <typename V>
    static constexpr bool isOptional = isOptionalImpl(static_cast<const V*>(nullptr));

    explicit JsonRecordReader(QByteArrayView json);

    template <typename T>
    std::optional<QList<T>> array()
    {
        QList<T> rows;
        skipSpace();
        if (!take('['))
            return std::nullopt;
        skipSpace();
        if (!take(']')) {
            for (;;) {
                if (!object())
                    return std::nullopt;
                // A copy of a blank record: making one anew would draw a fresh id each time,
                // which the file's id replaces anyway.
                static const T blank;
                T record = blank;
                record.writeFields(*this);
                if (failed_)
                    return std::nullopt;
                rows.append(std::move(record));
                skipSpace();
                if (take(']'))
                    break;
                if (!take(','))
                    return std::nullopt;
                skipSpace();
            }
        }
        skipSpace();
        if (at_ != json_.size())
            return std::nullopt;
        // The room the list grew into, given back: a history is long and stays.
        rows.squeeze();
        return rows;
    }

    // Scans one object into members_, leaving the values unread.
    bool object();
    void noteRepeatedKeys();
    bool scanValue(Member& member, int depth);
    bool scanString(qsizetype& end, bool& escaped);
    bool skipUtf8();
    bool scanNumber();
    bool skipValue(int depth);
    bool literal(const char* word);
    void skipSpace();
    bool take(char c);
    const Member* find(QLatin1StringView key);

    bool convert(const Member& member, QString& value);
    bool convert(const Member& member, bool& value);
    bool convert(const Member& member, double& value);
    bool convert(const Member& member, int& value);
    bool convert(const Member& member, QUuid& value);
    bool convert(const Member& member, TimePoint& value);
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    bool convert(const Member& member, E& value)
    {
        QString text;
        if (!convert(member, text))
            return false;
        std::optional<E> known = fromRawValue<E>(text);
        if (!known)
            return false;
        value = *known;
        return true;
    }
    // A string member's text; `mayRepeat` texts are shared with earlier equal ones.
    bool text(const Member& member, QString& out, bool mayRepeat);

    QByteArrayView json_;
    qsizetype at_ = 0;
    std::vector<Member> members_;
    qsizetype nextMember_ = 0;
    // Whether the object read last names a key twice (rare: then the last one counts).
    bool repeatedKey_ = false;
    bool failed_ = false;
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    // Short texts already read, by their bytes in the file: an open-addressing table, since
    // a history looks up a few hundred thousand texts.
    struct SharedText {
        std::uint64_t hash = 0;
        QByteArrayView bytes;
        QString text;
        bool used = false;
    };
    const QString* sharedText(QByteArrayView bytes, std::uint64_t hash) const;
    void shareText(QByteArrayView bytes, std::uint64_t hash, const QString& text);
    std::vector<SharedText> texts_;
    std::size_t textCount_ = 0;
};

} // namespace rz
