#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace rz {

// What the user enters to register at the router. The password lives only in memory and in
// the keychain: it has no key in the JSON form, neither written nor read.
struct SIPAccount {
    static QString defaultDisplayName();  // "ReziziRiza"
    static QString defaultRegistrar();    // the router's local host name, "fritz.box"
    static constexpr int defaultPort = 5060;

    QString displayName = defaultDisplayName();
    QString username;
    QString password;
    QString registrar = defaultRegistrar();
    int port = defaultPort;
    bool autoConnect = true;
    QString authName;  // empty: the user name authenticates

    // User name and registrar (trimmed of blanks) and password (untrimmed) are not empty.
    bool isComplete() const;

    // A port outside 1…65535 cannot be registered to. The German message for a form that
    // refuses it, or nothing when the port is fine.
    static bool isValidPort(qint64 port) { return port >= 1 && port <= 65535; }
    static std::optional<QString> portProblem(qint64 port);

    // The German refusal of a text for a field, or nothing when it may be stored. Every
    // field goes into SIP header lines: no line breaks or control characters, no quotes
    // (except in the display name, which loses them in the From line), at most
    // maxTextLength characters. User name, registrar and authentication name are single
    // words: blanks and tabs at their ends are trimmed when they are used, but none may
    // stand inside. The registrar is a host, of at most maxHostLength characters.
    static std::optional<QString> displayNameProblem(const QString& text);
    static std::optional<QString> usernameProblem(const QString& text);
    static std::optional<QString> registrarProblem(const QString& text);
    static std::optional<QString> authNameProblem(const QString& text);
    static constexpr qsizetype maxTextLength = 256;
    static constexpr qsizetype maxHostLength = 253;

    // Every key optional (a missing key or null gives the default); a present key of
    // another type fails the whole account. A stored port outside 1…65535 is refused and
    // the default port taken in its place.
    static std::optional<SIPAccount> fromJson(const QJsonValue& value);
    // The six keys, never the password.
    QJsonObject toJson() const;

    bool operator==(const SIPAccount&) const = default;
};

} // namespace rz
