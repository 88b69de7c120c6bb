#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace rz {

// One desktop entry file (freedesktop.org Desktop Entry Specification), as far as starting
// its program for a link needs it: the keys of its [Desktop Entry] group and the Exec line.
//
// The Exec line is split into arguments by the specification's quoting rules before any
// field code is expanded, so the link always ends up as one argument, exactly as given; the
// program itself is never a field code. A line that breaks the rules (an open quote, a bad
// escape, an unquoted reserved character, an unknown field code) does not parse, and such an
// entry cannot be started.
class DesktopEntry {
public:
    // Nothing when the file cannot be read or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> read(const QString& path);

    const QString& path() const { return path_; }
    // A string value with the key file's escapes (\s \n \t \r \\) resolved; empty when
    // the key is missing.
    QString value(const QString& key) const;
    QStringList mimeTypes() const;
    // An application that is not hidden, whose Exec line parses and whose program (and
    // TryExec, when given) is installed.
    bool isLaunchable() const;

    // The program (a full path) and its arguments that open `link`; nothing when the Exec
    // line does not parse or the program is not installed.
    std::optional<QStringList> commandFor(const QString& link) const;

    // The arguments of an Exec value (escapes already resolved) with the quoting removed;
    // each tells whether it was quoted. Nothing when it does not parse.
    struct Argument {
        QString text;
        bool quoted = false;
    };
    static std::optional<QList<Argument>> splitExec(const QString& exec);

private:
    QString path_;
    QHash<QString, QString> values_; // raw, escapes unresolved
};

} // namespace rz
