#include "platform/desktop/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rz {

namespace {

// Characters that an Exec argument may only carry inside double quotes.
bool reservedOutsideQuotes(QChar c)
{
    static const QString reserved = QStringLiteral("'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Inside double quotes these four must be escaped with a backslash, and only these may be.
bool escapableInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

QString unescapeKeyFileString(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else {
            // Not an escape of the key file: left for the Exec quoting rules to judge.
            out += c;
            out += next;
        }
    }
    return out;
}

// The installed program for an Exec or TryExec value: a full path that is executable, or a
// name found on PATH. Empty when there is none.
QString installedProgram(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// The field codes of one unquoted argument expanded; nothing when the argument does not
// follow the rules. `sawLink` is set when a file or URL code took the link.
std::optional<QStringList> expandArgument(const QString& argument, const QString& link, const DesktopEntry& entry,
                                          bool& sawLink)
{
    if (argument == QLatin1String("%U") || argument == QLatin1String("%F") || argument == QLatin1String("%u")
        || argument == QLatin1String("%f")) {
        sawLink = true;
        return QStringList{link};
    }
    if (argument == QLatin1String("%i")) {
        const QString icon = entry.value(QStringLiteral("Icon"));
        return icon.isEmpty() ? QStringList{} : QStringList{QStringLiteral("--icon"), icon};
    }
    QString out;
    bool onlyDeprecated = true;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument[i];
        if (c != u'%') {
            out += c;
            onlyDeprecated = false;
            continue;
        }
        if (i + 1 == argument.size())
            return std::nullopt;
        const QChar code = argument[++i];
        switch (code.unicode()) {
        case u'%':
            out += u'%';
            onlyDeprecated = false;
            break;
        case u'u':
        case u'f':
            out += link;
            sawLink = true;
            onlyDeprecated = false;
            break;
        case u'c': {
            const QString german = entry.value(QStringLiteral("Name[de]"));
            out += german.isEmpty() ? entry.value(QStringLiteral("Name")) : german;
            onlyDeprecated = false;
            break;
        }
        case u'k':
            out += entry.path();
            onlyDeprecated = false;
            break;
        case u'd':
        case u'D':
        case u'n':
        case u'N':
        case u'v':
        case u'm':
            break; // deprecated: removed
        default:
            // %U, %F and %i stand only on their own; anything else is unknown.
            return std::nullopt;
        }
    }
    if (onlyDeprecated)
        return QStringList{};
    return QStringList{out};
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    entry.path_ = path;
    bool inGroup = false;
    bool sawGroup = false;
    // Desktop files are a few kilobytes; a huge one is not a desktop file.
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    for (const QByteArray& rawLine : lines) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!entry.values_.contains(key)) // the first of repeated keys counts
            entry.values_.insert(key, line.mid(equals + 1).trimmed());
    }
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

QString DesktopEntry::value(const QString& key) const
{
    return unescapeKeyFileString(values_.value(key));
}

QStringList DesktopEntry::mimeTypes() const
{
    QStringList types = value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    for (QString& type : types)
        type = type.trimmed();
    return types;
}

bool DesktopEntry::isLaunchable() const
{
    if (value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    if (value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    const QString tryExec = value(QStringLiteral("TryExec"));
    if (!tryExec.isEmpty() && installedProgram(tryExec).isEmpty())
        return false;
    return commandFor(QStringLiteral("tel:")).has_value();
}

std::optional<QList<DesktopEntry::Argument>> DesktopEntry::splitExec(const QString& exec)
{
    QList<Argument> arguments;
    Argument current;
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\') {
                if (i + 1 == exec.size() || !escapableInQuotes(exec[i + 1]))
                    return std::nullopt;
                current.text += exec[++i];
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(current);
            current = {};
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            inQuotes = true;
            current.quoted = true;
        } else if (reservedOutsideQuotes(c)) {
            return std::nullopt;
        } else {
            current.text += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

std::optional<QStringList> DesktopEntry::commandFor(const QString& link) const
{
    const auto arguments = splitExec(value(QStringLiteral("Exec")));
    if (!arguments)
        return std::nullopt;
    // The program comes from the file as it stands: a field code there would let the link
    // choose what runs.
    const Argument& first = arguments->constFirst();
    if (!first.quoted && first.text.contains(u'%'))
        return std::nullopt;
    const QString program = installedProgram(first.text);
    if (program.isEmpty())
        return std::nullopt;
    QStringList command{program};
    bool sawLink = false;
    for (qsizetype i = 1; i < arguments->size(); ++i) {
        const Argument& argument = arguments->at(i);
        if (argument.quoted) {
            command.append(argument.text); // no field codes inside quotes
            continue;
        }
        const auto expanded = expandArgument(argument.text, link, *this, sawLink);
        if (!expanded)
            return std::nullopt;
        command.append(*expanded);
    }
    // A handler without a field code still gets the link, as other desktops give it.
    if (!sawLink)
        command.append(link);
    return command;
}

} // namespace rz
