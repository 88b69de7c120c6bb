/*
 * Picks one key's value out of os-release text and keeps the running system's name and version for
 * the life of the process. current() and version() each fill a function-local static on their
 * first call, so a later change to the files goes unseen. Both end in value(), which finds the
 * line and leaves the shell quoting to unquoted().
 */
#include "platform/desktop/DistributionName.h"

#include <QFile>

namespace rz {

namespace {

// os-release values follow shell quoting; only the forms the format allows are undone.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == u'\'')
            return value;
        QString out;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // Inside double quotes a backslash goes only before one of these four characters:
            // `a\$b` becomes `a$b`, while `a\nb` and a backslash at the very end stay as they are.
            if (value[i] == u'\\' && i + 1 < value.size()
                && QStringView(u"\"\\$`").contains(value[i + 1]))
                ++i;
            out += value[i];
        }
        return out;
    }
    return value;
}

} // namespace

std::optional<QString> DistributionName::parse(const QByteArray& osRelease)
{
    return value(osRelease, QByteArrayLiteral("NAME"));
}

std::optional<QString> DistributionName::value(const QByteArray& osRelease, const QByteArray& key)
{
    // With the '=' in the prefix, NAME does not match a line such as NAME_X=1.
    const QByteArray prefix = key + '=';
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        QByteArray line = rawLine.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = unquoted(QString::fromUtf8(line.mid(prefix.size())));
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

QString DistributionName::fromFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return parse(file.readAll()).value_or(QStringLiteral("Linux"));
    }
    return QStringLiteral("Linux");
}

QString DistributionName::version()
{
    static const QString version = [] {
        for (const QString& path : {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
            QFile file(path);
            // The first file that opens decides, even when it has no VERSION_ID; the second is not
            // tried then.
            if (file.open(QIODevice::ReadOnly))
                return value(file.readAll(), QByteArrayLiteral("VERSION_ID")).value_or(QString());
        }
        return QString();
    }();
    return version;
}

QString DistributionName::current()
{
    static const QString name =
        fromFiles({QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")});
    return name;
}

} // namespace rz
