#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest prints QString and QStringList values as text (found by argument-dependent
// lookup, so it must live in the global namespace, as QString does).
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list.at(i).toStdString() << '"';
    *out << '}';
}
