/*
 * Appends fields to a byte buffer as compact JSON. A field call first goes through key, which
 * writes the separator and name, then appends the value. Whether a comma is due hangs on first_,
 * which array sets again for each object.
 */
#include "store/files/JsonWriter.h"

#include <QLocale>

#include <cmath>

namespace rz {

void JsonWriter::key(QLatin1StringView name)
{
    // The comma precedes a key, so an absent optional leaves no stray one.
    if (!first_)
        out_.append(',');
    first_ = false;
    out_.append('"');
    // Copied unescaped: names must be plain ASCII without quotes, backslashes or control
    // characters.
    out_.append(name.data(), name.size());
    out_.append("\":", 2);
}

void JsonWriter::field(QLatin1StringView name, const QString& value)
{
    key(name);
    appendString(out_, value);
}

void JsonWriter::field(QLatin1StringView name, bool value)
{
    key(name);
    out_.append(value ? "true" : "false");
}

void JsonWriter::field(QLatin1StringView name, double value)
{
    key(name);
    appendNumber(out_, value);
}

void JsonWriter::appendString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray utf8 = text.toUtf8();
    out.append('"');
    // Runs of characters that need no escape are copied in one piece.
    const char* run = utf8.constData();
    const char* end = run + utf8.size();
    for (const char* p = run; p != end; ++p) {
        // Unsigned, so UTF-8 bytes from 0x80 up pass the test below and stay in the run.
        auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (u) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 0xF]};
            out.append(escape, 6);
        }
        }
    }
    out.append(run, end - run);
    out.append('"');
}

void JsonWriter::appendNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value)) {
        out.append('0');
        return;
    }
    // Below 2^53 the cast is exact: 3.0 gives 3, and -0.0 loses its sign.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        out.append(QByteArray::number(static_cast<qint64>(value)));
        return;
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace rz
