/*
 * Turns one unfolded vCard content line into group, name, parameters and value, and back into
 * bytes. Parsing keeps the text before and after the colon as read, and the reading methods decode
 * it on demand in a fixed order: quoted-printable, then character set, then backslash escapes. New
 * properties get their head from the parameters and their value from escaped text. Writing uses
 * only the stored head and value, so a later change to the name or parameters alone does not reach
 * the output.
 */
#include "platform/desktop/VCardProperty.h"

namespace rz {

namespace {

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isName(const QByteArray& text)
{
    // The loop below would accept an empty text, so lines such as ":x" or ".TEL:1" are turned down
    // here.
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

// Splits at `separator` outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    // The quotes stay in the parts for unquote() to remove. There is at least one part, even for
    // an empty text, and parse() relies on that when it takes the first.
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

QByteArray unquote(QByteArray value)
{
    value = value.trimmed();
    // A lone quote both starts and ends with '"'; the size test leaves it as it is.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// Gives -1 for anything but a hex digit; callers test for that before they calculate with the
// result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray quotedPrintableDecoded(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        char c = value[i];
        // Two hex digits must follow: "=C3" becomes 12 * 16 + 3 = 195. An '=' without them is kept
        // as an ordinary character, unless it is the last byte.
        if (c == '=' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out.append(char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2])));
            // Skips the two digits; the loop's own step passes the '='.
            i += 2;
        } else if (c == '=' && i + 1 == value.size()) {
            // A soft break left at the very end.
        } else {
            out.append(c);
        }
    }
    return out;
}

QString decodeCharset(const QByteArray& bytes, const QList<QByteArray>& charset)
{
    // Only the first CHARSET value counts, in any case.
    QByteArray name = charset.isEmpty() ? QByteArray() : charset.first().toLower();
    if (name == "iso-8859-1" || name == "latin1" || name == "iso-8859-15" || name == "windows-1252" || name == "cp1252")
        return QString::fromLatin1(bytes);
    // UTF-8 is the default; invalid sequences become U+FFFD.
    return QString::fromUtf8(bytes);
}

// Splits at ';' that no backslash escapes.
QList<QByteArray> splitComponents(const QByteArray& value)
{
    QList<QByteArray> parts;
    QByteArray current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        char c = value[i];
        // The backslash stays with the character it escapes, since unescape() runs later on each
        // part. "a\;b;c" gives "a\;b" and "c".
        if (c == '\\' && i + 1 < value.size()) {
            current.append(c);
            current.append(value[++i]);
        } else if (c == ';') {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The rest after the last ';' is a component too, so an empty value gives one empty component.
    parts.append(current);
    return parts;
}

// Unquoted, these characters would end the head, the parameter or the single value when the line
// is parsed again.
bool needsQuotes(const QByteArray& value)
{
    for (char c : value) {
        if (c == ':' || c == ';' || c == ',')
            return true;
    }
    return false;
}

QByteArray headFor(const QByteArray& group, const QByteArray& name, const QList<VCardProperty::Parameter>& parameters)
{
    QByteArray head = group.isEmpty() ? name : group + '.' + name;
    for (const auto& [parameter, values] : parameters) {
        head += ';' + parameter;
        // A parameter without values is written as its bare name, with no '='.
        if (values.isEmpty())
            continue;
        head += '=';
        for (qsizetype i = 0; i < values.size(); ++i) {
            // A double quote cannot appear inside a parameter value at all.
            QByteArray value = values[i];
            value.replace('"', QByteArray());
            // The values "home" and "a;b" of TYPE are written as TYPE=home,"a;b".
            head += (i ? "," : "") + (needsQuotes(value) ? '"' + value + '"' : value);
        }
    }
    return head;
}

} // namespace

// "item1.TEL;TYPE=CELL:030 123" gives group "item1", name "TEL", TYPE with "CELL" and value "030
// 123". A quote left open hides every later colon, so such a line may be rejected as having none.
std::optional<VCardProperty> VCardProperty::parse(const QByteArray& line)
{
    // The head ends at the first colon outside a quoted parameter value.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return std::nullopt;
    VCardProperty property;
    property.head = line.left(colon);
    property.value = line.mid(colon + 1);
    QList<QByteArray> parts = splitOutsideQuotes(property.head, ';');
    QByteArray fullName = parts.takeFirst().trimmed();
    // The last dot separates the group. In "a.b.TEL" the group would be "a.b", which isName()
    // rejects because of its dot.
    qsizetype dot = fullName.lastIndexOf('.');
    if (dot >= 0) {
        property.group = fullName.left(dot);
        fullName = fullName.mid(dot + 1);
        if (!isName(property.group))
            return std::nullopt;
    }
    if (!isName(fullName))
        return std::nullopt;
    property.name = fullName.toUpper();
    for (const QByteArray& part : parts) {
        qsizetype equals = part.indexOf('=');
        if (equals < 0) {
            QByteArray bare = part.trimmed();
            // Bare vCard 2.1 parameters get the name they lack: "TEL;CELL" is stored as TYPE,
            // "QUOTED-PRINTABLE" as ENCODING. The upper-case copy is only for comparing. An empty
            // part, as in "TEL;;CELL", is dropped.
            QByteArray upper = bare.toUpper();
            if (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "B")
                property.parameters.append(Parameter{"ENCODING", {bare}});
            else if (!bare.isEmpty())
                property.parameters.append(Parameter{"TYPE", {bare}});
            continue;
        }
        QByteArray parameterName = part.left(equals).trimmed().toUpper();
        QList<QByteArray> values;
        for (const QByteArray& v : splitOutsideQuotes(part.mid(equals + 1), ',')) {
            // A quoted list of types (TYPE="voice,cell") is still a list.
            if (parameterName == "TYPE")
                values += unquote(v).split(',');
            else
                values.append(unquote(v));
        }
        property.parameters.append(Parameter{parameterName, values});
    }
    return property;
}

VCardProperty VCardProperty::text(const QByteArray& group, const QByteArray& name, const QList<Parameter>& parameters,
                                  const QString& text)
{
    VCardProperty property;
    property.group = group;
    property.name = name;
    property.parameters = parameters;
    // The head has to be built here because serialized() writes it and never looks at name or
    // parameters.
    property.head = headFor(group, name, parameters);
    property.value = escape(text).toUtf8();
    return property;
}

VCardProperty VCardProperty::structured(const QByteArray& group, const QByteArray& name, const QList<Parameter>& parameters,
                                        const QStringList& components)
{
    // Only the head of this property is kept; its empty value is replaced below.
    VCardProperty property = text(group, name, parameters, QString());
    QStringList escaped;
    for (const QString& component : components)
        escaped.append(escape(component));
    // The separators are added after escaping, so they stay distinct from a ';' inside a
    // component: "A;B" and "C" become "A\;B;C".
    property.value = escaped.join(u';').toUtf8();
    return property;
}

QList<QByteArray> VCardProperty::parameter(const QByteArray& upperName) const
{
    QList<QByteArray> values;
    // A parameter may occur more than once: "TYPE=HOME;TYPE=CELL" gives the same list as
    // "TYPE=HOME,CELL".
    for (const auto& [parameter, list] : parameters) {
        if (parameter == upperName)
            values += list;
    }
    return values;
}

bool VCardProperty::hasType(const QByteArray& lowerType) const
{
    for (const QByteArray& type : parameter("TYPE")) {
        if (type.toLower() == lowerType)
            return true;
    }
    return false;
}

bool VCardProperty::isQuotedPrintable() const
{
    for (const QByteArray& encoding : parameter("ENCODING")) {
        if (encoding.toUpper() == "QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

// Leaves this property and its head unchanged; the list is meant to be passed on to text() or
// structured(), which build a new head from it.
QList<VCardProperty::Parameter> VCardProperty::parametersWithout(const QList<QByteArray>& upperNames) const
{
    QList<Parameter> kept;
    for (const Parameter& p : parameters) {
        if (!upperNames.contains(p.first))
            kept.append(p);
    }
    return kept;
}

// Only quoted-printable is undone. A value in another encoding, such as BASE64, comes back as its
// encoded bytes.
QByteArray VCardProperty::transferDecoded() const
{
    return isQuotedPrintable() ? quotedPrintableDecoded(value) : value;
}

QString VCardProperty::text() const
{
    // The order matters, because an escape may itself be encoded: "=5Cn" first becomes "\n" as two
    // characters, and only then a line feed.
    return unescape(decodeCharset(transferDecoded(), parameter("CHARSET")));
}

QStringList VCardProperty::components() const
{
    QStringList result;
    QList<QByteArray> charset = parameter("CHARSET");
    // The split must come before unescaping, after which an escaped ';' could not be told from a
    // separator. It works on bytes, since neither ';' nor a backslash occurs inside a multi-byte
    // UTF-8 sequence.
    for (const QByteArray& part : splitComponents(transferDecoded()))
        result.append(unescape(decodeCharset(part, charset)));
    return result;
}

QByteArray VCardProperty::serialized() const
{
    QByteArray line = head + ':' + value;
    // The 75 octets do not count the CRLF.
    if (isQuotedPrintable() || line.size() <= 75)
        return line + "\r\n";
    QByteArray out;
    qsizetype start = 0;
    qsizetype limit = 75;  // the first line; each continuation starts with a space
    while (start < line.size()) {
        // A line of 200 ASCII bytes is cut into pieces of 75, 74 and 51 bytes.
        qsizetype end = std::min(start + limit, line.size());
        // Never cut inside a UTF-8 sequence.
        while (end < line.size() && end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        if (start > 0)
            out += ' ';
        out += line.mid(start, end - start) + "\r\n";
        start = end;
        // The leading space takes one of the 75 octets.
        limit = 74;
    }
    return out;
}

QString VCardProperty::escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case ',': out += QStringLiteral("\\,"); break;
        case ';': out += QStringLiteral("\\;"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        // A lone carriage return counts as a line break; a CRLF pair gives one "\n" escape, not
        // two.
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                break;  // the line feed that follows writes the break
            out += QStringLiteral("\\n");
            break;
        default:
            // Other control characters have no place in a vCard value.
            if (c.unicode() == '\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7F))
                out += c;
        }
    }
    return out;
}

// A single pass consumes each backslash together with its successor. Replacing the escapes one
// kind at a time would misread an escaped backslash followed by 'n' as a line break.
QString VCardProperty::unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // 'n' and 'N' both mean a line break. "\:" is accepted although escape() never writes it,
        // and an unknown pair such as "\x" is kept with its backslash.
        QChar next = text[++i];
        if (next == u'n' || next == u'N')
            out += u'\n';
        else if (next == u'\\' || next == u',' || next == u';' || next == u':')
            out += next;
        else
            out += QStringView(text.mid(i - 1, 2));
    }
    return out;
}

} // namespace rz
