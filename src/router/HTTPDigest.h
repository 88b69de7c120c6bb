#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace rz {

// HTTP digest login as the router's TR-064 interface asks for it: one Digest challenge of
// a 401 reply and the Authorization answer to it. Only MD5 and MD5-sess, with qop "auth" or
// without qop, are answered; the password itself never leaves the computer.
class HTTPDigest {
public:
    // The first Digest challenge in these WWW-Authenticate values that can be answered;
    // none when there is none (Basic only, another algorithm, only "auth-int", or a value
    // carrying control characters that must never be echoed into a header).
    static std::optional<HTTPDigest> fromChallenges(const QList<QByteArray>& headerValues);

    // A client nonce from the system's secure random source.
    static QByteArray newClientNonce();

    // The Authorization header value for one request; `uri` is its request target as sent.
    QByteArray authorization(const QString& username, const QString& password, const QByteArray& method,
                             const QByteArray& uri, quint32 nonceCount, const QByteArray& clientNonce) const;

    const QByteArray& realm() const { return realm_; }
    const QByteArray& nonce() const { return nonce_; }
    bool usesQop() const { return qopAuth_; }

private:
    QByteArray realm_;
    QByteArray nonce_;
    QByteArray opaque_;
    QByteArray algorithm_;  // as the challenge wrote it; empty when it named none
    bool hasOpaque_ = false;
    bool sessionAlgorithm_ = false;
    bool qopAuth_ = false;
};

} // namespace rz
