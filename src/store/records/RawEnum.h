#pragma once

#include <QList>
#include <QMetaEnum>
#include <QString>

#include <optional>

namespace rz {

// The Q_ENUM that carries the case names of E: E itself, or, for an enumeration of the
// engine (which has no Qt meta data), its mirror in the model.
template <typename E>
struct CaseNamesOf {
    using type = E;
};

// Every enumeration of the stored records is written as its raw string, which equals the
// case name; the Q_ENUM declaration is the one table of names, shared with QML.
template <typename E>
QString rawValue(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<typename CaseNamesOf<E>::type>().valueToKey(static_cast<int>(value)));
}

// Exact, case-sensitive match against the case names; anything else gives nothing.
template <typename E>
std::optional<E> fromRawValue(const QString& text)
{
    QMetaEnum meta = QMetaEnum::fromType<typename CaseNamesOf<E>::type>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text == QLatin1String(meta.key(i)))
            return static_cast<E>(meta.value(i));
    }
    return std::nullopt;
}

// The cases in declaration order.
template <typename E>
QList<E> allCases()
{
    QMetaEnum meta = QMetaEnum::fromType<typename CaseNamesOf<E>::type>();
    QList<E> cases;
    for (int i = 0; i < meta.keyCount(); ++i)
        cases.append(static_cast<E>(meta.value(i)));
    return cases;
}

} // namespace rz
