#include "store/files/JsonRecordReader.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>

namespace rz {

namespace {

// Nesting inside the value of a key no record knows; deeper is refused, as QJsonDocument
// refuses it.
constexpr int deepestValue = 1024;
// Texts up to this many bytes are shared when they repeat; longer ones rarely do.
constexpr qsizetype longestSharedText = 64;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// FNV-1a: short texts, no seed needed (the table lives for one file).
std::uint64_t textHash(QByteArrayView bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

} // namespace

const QString* JsonRecordReader::sharedText(QByteArrayView bytes, std::uint64_t hash) const
{
    std::size_t mask = texts_.size() - 1;
    for (std::size_t i = hash & mask; texts_[i].used; i = (i + 1) & mask) {
        if (texts_[i].hash == hash && texts_[i].bytes == bytes)
            return &texts_[i].text;
    }
    return nullptr;
}

void JsonRecordReader::shareText(QByteArrayView bytes, std::uint64_t hash, const QString& text)
{
    if (2 * (textCount_ + 1) > texts_.size()) {
        std::vector<SharedText> old(texts_.size() * 2);
        old.swap(texts_);
        textCount_ = 0;
        for (SharedText& entry : old) {
            if (entry.used)
                shareText(entry.bytes, entry.hash, entry.text);
        }
    }
    std::size_t mask = texts_.size() - 1;
    std::size_t i = hash & mask;
    while (texts_[i].used)
        i = (i + 1) & mask;
    texts_[i] = {hash, bytes, text, true};
    ++textCount_;
}

JsonRecordReader::JsonRecordReader(QByteArrayView json)
    : json_(json)
{
    members_.reserve(16);
    texts_.resize(4096);
    // A byte-order mark in front is allowed.
    if (json_.startsWith("\xEF\xBB\xBF"))
        at_ = 3;
}

void JsonRecordReader::skipSpace()
{
    while (at_ < json_.size()) {
        char c = json_[at_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++at_;
    }
}

bool JsonRecordReader::take(char c)
{
    if (at_ < json_.size() && json_[at_] == c) {
        ++at_;
        return true;
    }
    return false;
}

bool JsonRecordReader::literal(const char* word)
{
    for (const char* p = word; *p; ++p) {
        if (!take(*p))
            return false;
    }
    return true;
}

// A string from its opening quote; `end` is the position of the closing quote. Like
// QJsonDocument, this takes control characters as they are and an unknown escape as the
// character escaped; "\u" needs four hex digits. The text itself is checked when read.
bool JsonRecordReader::scanString(qsizetype& end, bool& escaped)
{
    if (!take('"'))
        return false;
    escaped = false;
    while (at_ < json_.size()) {
        char c = json_[at_];
        if (c == '"') {
            end = at_++;
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (!skipUtf8())
                return false;
            continue;
        }
        if (c == '\\') {
            escaped = true;
            if (++at_ >= json_.size())
                return false;
            if (json_[at_] == 'u') {
                for (int i = 1; i <= 4; ++i) {
                    if (at_ + i >= json_.size() || hexValue(json_[at_ + i]) < 0)
                        return false;
                }
                at_ += 4;
            }
        }
        ++at_;
    }
    return false;
}

// One UTF-8 sequence of two to four bytes: no overlong form, no surrogate, nothing above
// U+10FFFF. Every string is checked, also keys and values no record reads.
bool JsonRecordReader::skipUtf8()
{
    auto byte = [&](qsizetype i) { return i < json_.size() ? static_cast<unsigned char>(json_[i]) : 0u; };
    unsigned lead = byte(at_);
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1)
        return false;
    char32_t code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        unsigned next = byte(at_ + i);
        if ((next & 0xC0) != 0x80)
            return false;
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    at_ += length;
    return true;
}

// A number as QJsonDocument scans it, -?(0|[0-9]*)(\.[0-9]*)?([eE][+-]?[0-9]*)?, which is
// more than JSON allows (".5", "1."); whether it is a number at all is decided when it is
// converted, as there.
bool JsonRecordReader::scanNumber()
{
    take('-');
    if (!take('0')) {
        while (at_ < json_.size() && isDigit(json_[at_]))
            ++at_;
    }
    if (take('.')) {
        while (at_ < json_.size() && isDigit(json_[at_]))
            ++at_;
    }
    if (take('e') || take('E')) {
        if (!take('+'))
            take('-');
        while (at_ < json_.size() && isDigit(json_[at_]))
            ++at_;
    }
    return true;
}

bool JsonRecordReader::skipValue(int depth)
{
    if (depth > deepestValue)
        return false;
    skipSpace();
    if (at_ >= json_.size())
        return false;
    char c = json_[at_];
    if (c == '"') {
        qsizetype end = 0;
        bool escaped = false;
        return scanString(end, escaped);
    }
    if (c == '{' || c == '[') {
        char close = c == '{' ? '}' : ']';
        ++at_;
        skipSpace();
        if (take(close))
            return true;
        for (;;) {
            if (c == '{') {
                qsizetype end = 0;
                bool escaped = false;
                if (!scanString(end, escaped))
                    return false;
                skipSpace();
                if (!take(':'))
                    return false;
            }
            if (!skipValue(depth + 1))
                return false;
            skipSpace();
            if (take(close))
                return true;
            if (!take(','))
                return false;
            skipSpace();
        }
    }
    if (c == 't')
        return literal("true");
    if (c == 'f')
        return literal("false");
    if (c == 'n')
        return literal("null");
    Member number;
    number.kind = Kind::number;
    number.begin = at_;
    scanNumber();
    number.end = at_;
    double value = 0;
    return convert(number, value);
}

bool JsonRecordReader::scanValue(Member& member, int depth)
{
    skipSpace();
    if (at_ >= json_.size())
        return false;
    char c = json_[at_];
    member.begin = at_;
    if (c == '"') {
        member.kind = Kind::string;
        member.begin = at_ + 1;
        return scanString(member.end, member.escaped);
    }
    if (c == 't') {
        member.kind = Kind::boolTrue;
        return literal("true");
    }
    if (c == 'f') {
        member.kind = Kind::boolFalse;
        return literal("false");
    }
    if (c == 'n') {
        member.kind = Kind::null;
        return literal("null");
    }
    if (c == '{' || c == '[') {
        member.kind = Kind::other;
        return skipValue(depth);
    }
    member.kind = Kind::number;
    scanNumber();
    member.end = at_;
    double number = 0;
    return convert(member, number);
}

// A cheap mark per key (its length and last letter) finds the objects that may name a key
// twice; only those are compared in full.
void JsonRecordReader::noteRepeatedKeys()
{
    repeatedKey_ = false;
    std::uint64_t seen = 0;
    bool maybe = false;
    for (const Member& member : members_) {
        unsigned last = member.key.isEmpty() ? 0u : static_cast<unsigned char>(member.key.back());
        std::uint64_t bit = std::uint64_t(1) << ((member.key.size() * 7 + last) % 64);
        maybe = maybe || (seen & bit);
        seen |= bit;
    }
    for (std::size_t i = 0; maybe && !repeatedKey_ && i < members_.size(); ++i) {
        for (std::size_t j = i + 1; j < members_.size() && !repeatedKey_; ++j)
            repeatedKey_ = members_[i].key == members_[j].key;
    }
}

bool JsonRecordReader::object()
{
    members_.clear();
    nextMember_ = 0;
    repeatedKey_ = false;
    skipSpace();
    if (!take('{'))
        return false;
    skipSpace();
    if (take('}'))
        return true;
    for (;;) {
        Member member;
        qsizetype keyStart = at_ + 1;
        qsizetype keyEnd = 0;
        bool keyEscaped = false;
        if (!scanString(keyEnd, keyEscaped))
            return false;
        if (keyEscaped) {
            // "ema\\il" is the key "email" to QJsonDocument too.
            Member key;
            key.kind = Kind::string;
            key.begin = keyStart;
            key.end = keyEnd;
            key.escaped = true;
            QString decoded;
            if (!text(key, decoded, false))
                return false;
            member.keyStorage = decoded.toUtf8();
            member.key = member.keyStorage;
        } else {
            member.key = json_.sliced(keyStart, keyEnd - keyStart);
        }
        skipSpace();
        if (!take(':') || !scanValue(member, 1))
            return false;
        members_.push_back(member);
        skipSpace();
        if (take('}')) {
            noteRepeatedKeys();
            return true;
        }
        if (!take(','))
            return false;
        skipSpace();
    }
}

// The member of a key; records name their keys in the order they are written, so the next
// member is tried first. Of two members with one key, the last counts, as in QJsonObject.
const JsonRecordReader::Member* JsonRecordReader::find(QLatin1StringView key)
{
    QByteArrayView wanted(key.data(), key.size());
    auto size = qsizetype(members_.size());
    if (!repeatedKey_ && nextMember_ < size && members_[nextMember_].key == wanted)
        return &members_[nextMember_++];
    for (qsizetype i = size - 1; i >= 0; --i) {
        if (members_[i].key == wanted) {
            nextMember_ = i + 1;
            return &members_[i];
        }
    }
    return nullptr;
}

bool JsonRecordReader::text(const Member& member, QString& out, bool mayRepeat)
{
    QByteArrayView raw = json_.sliced(member.begin, member.end - member.begin);
    if (!member.escaped) {
        bool share = mayRepeat && raw.size() <= longestSharedText;
        std::uint64_t hash = 0;
        if (share) {
            hash = textHash(raw);
            if (const QString* known = sharedText(raw, hash)) {
                out = *known;
                return true;
            }
        }
        // The bytes were checked as UTF-8 when the string was scanned.
        out = QString::fromUtf8(raw);
        if (share)
            shareText(raw, hash, out);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(raw.size());
    QString decoded;
    auto flush = [&] {
        decoded += utf8_.decode(bytes);
        bytes.clear();
        return !utf8_.hasError();
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\') {
            bytes.append(c);
            continue;
        }
        char e = raw[++i];
        switch (e) {
        case 'b': bytes.append('\b'); break;
        case 'f': bytes.append('\f'); break;
        case 'n': bytes.append('\n'); break;
        case 'r': bytes.append('\r'); break;
        case 't': bytes.append('\t'); break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k)
                unit = char16_t(unit * 16 + hexValue(raw[i + k]));
            i += 4;
            if (!flush())
                return false;
            decoded += QChar(unit);
            break;
        }
        default:
            // An unknown escape stands for the byte escaped, taken as a character of its own
            // (as QJsonDocument takes it): a byte of a longer UTF-8 sequence breaks it.
            if (static_cast<unsigned char>(e) < 0x80) {
                bytes.append(e);
            } else {
                if (!flush())
                    return false;
                decoded += QChar(static_cast<unsigned char>(e));
            }
        }
    }
    if (!flush())
        return false;
    out = decoded;
    return true;
}

bool JsonRecordReader::convert(const Member& member, QString& value)
{
    return member.kind == Kind::string && text(member, value, true);
}

bool JsonRecordReader::convert(const Member& member, bool& value)
{
    if (member.kind != Kind::boolTrue && member.kind != Kind::boolFalse)
        return false;
    value = member.kind == Kind::boolTrue;
    return true;
}

bool JsonRecordReader::convert(const Member& member, double& value)
{
    if (member.kind != Kind::number)
        return false;
    const char* first = json_.data() + member.begin;
    const char* last = json_.data() + member.end;
    // Out of range either way is no number, as for QJsonDocument.
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

bool JsonRecordReader::convert(const Member& member, int& value)
{
    double number = 0;
    if (!convert(member, number) || number != std::trunc(number) || number < INT_MIN || number > INT_MAX)
        return false;
    value = int(number);
    return true;
}

// The canonical form only (36 characters, hyphens at 8, 13, 18 and 23, either case), read
// from the bytes without a string in between: a file holds one id per record.
bool JsonRecordReader::convert(const Member& member, QUuid& value)
{
    if (member.kind != Kind::string)
        return false;
    if (member.escaped) {
        QString decoded;
        std::optional<QUuid> id = text(member, decoded, false) ? JsonFields::parseUuid(decoded) : std::nullopt;
        if (id)
            value = *id;
        return id.has_value();
    }
    if (member.end - member.begin != 36)
        return false;
    const char* text = json_.data() + member.begin;
    std::uint8_t bytes[16];
    int nibbles = 0;
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return false;
            continue;
        }
        int digit = hexValue(text[i]);
        if (digit < 0)
            return false;
        if (nibbles % 2 == 0)
            bytes[nibbles / 2] = std::uint8_t(digit << 4);
        else
            bytes[nibbles / 2] |= std::uint8_t(digit);
        ++nibbles;
    }
    value = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
    return true;
}

bool JsonRecordReader::convert(const Member& member, TimePoint& value)
{
    double seconds = 0;
    if (!convert(member, seconds))
        return false;
    value = TimePoint(seconds);
    return true;
}

} // namespace rz
