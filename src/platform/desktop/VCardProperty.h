#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace rz {

// One content line of a vCard ("item1.TEL;TYPE=CELL:030 123"), unfolded. The bytes are kept
// as read, so a property nobody changed is written back exactly as it came; the decoded
// forms are computed on demand.
struct VCardProperty {
    using Parameter = std::pair<QByteArray, QList<QByteArray>>;  // upper-case name, values

    QByteArray group;  // "item1", or empty
    QByteArray name;   // upper case
    QList<Parameter> parameters;
    QByteArray head;   // everything before the value's colon, as read
    QByteArray value;  // as read: escapes and encodings still in place

    // Splits a logical line; nothing when it is no content line (no colon, or a name with
    // other characters than letters, digits and '-').
    static std::optional<VCardProperty> parse(const QByteArray& line);
    // A property with a freshly escaped text value (';' ',' '\' and line breaks escaped,
    // other control characters dropped), so no text can add a property of its own.
    static VCardProperty text(const QByteArray& group, const QByteArray& name, const QList<Parameter>& parameters,
                              const QString& text);
    // A structured value (N, ORG): the components escaped one by one and joined with ';'.
    static VCardProperty structured(const QByteArray& group, const QByteArray& name, const QList<Parameter>& parameters,
                                    const QStringList& components);

    bool is(const char* upperName) const { return name == upperName; }
    // All values of a parameter, case kept; bare 2.1 values ("TEL;CELL:") count as TYPE.
    QList<QByteArray> parameter(const QByteArray& upperName) const;
    bool hasType(const QByteArray& lowerType) const;
    bool isQuotedPrintable() const;
    // The parameters without the ones named (upper case), e.g. ENCODING and CHARSET when
    // a value is written anew.
    QList<Parameter> parametersWithout(const QList<QByteArray>& upperNames) const;

    // The value as text: quoted-printable and the character set decoded, escapes undone.
    QString text() const;
    // The value split at unescaped ';', each component decoded like text().
    QStringList components() const;
    // The value's bytes after the transfer encoding (quoted-printable), before escapes.
    QByteArray transferDecoded() const;

    // The content line, folded at 75 octets with CRLF ends (quoted-printable lines are left
    // whole, their soft breaks having been joined on reading).
    QByteArray serialized() const;

    static QString escape(const QString& text);
    static QString unescape(QStringView text);
};

} // namespace rz
