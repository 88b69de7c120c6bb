#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt's strings in GoogleTest (found by argument lookup).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << ']';
}
QT_END_NAMESPACE
