/*
 * Answers an HTTP Digest challenge (RFC 7616 and its predecessors) with MD5. The header values are
 * first split into challenges, and the first one that can be answered becomes an HTTPDigest
 * holding its realm, nonce and options. From that object, authorization() then computes the header
 * for one request at a time. The object keeps no count of its own: the caller supplies the client
 * nonce and a count for each request.
 */
#include "router/HTTPDigest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace rz {

namespace {

// One scheme with its parameters. A quoted value with control characters or without a closing
// quote makes the whole challenge unclean, and fromChallenges() passes over it.
struct Challenge {
    QByteArray scheme;
    QList<std::pair<QByteArray, QByteArray>> params;  // names lower-cased
    bool clean = true;

    // Gives the first value of that name, which must be asked for in lower case. Nothing means
    // absent, which differs from present but empty.
    std::optional<QByteArray> param(const char* name) const
    {
        for (const auto& [key, value] : params) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    }
};

bool isTokenChar(char c)
{
    static const QByteArray separators = "()<>@,;:\\\"/[]?={} \t";
    return c > 32 && c < 127 && !separators.contains(c);
}

// Reads the challenges of one header value, as RFC 7235 writes them: a scheme, then
// comma-separated name=value parameters, the next challenge starting at the next bare token.
class ChallengeReader {
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit ChallengeReader(const QByteArray& text)
        : text_(text)
    {
    }

    // Appends to the list. In 'Digest realm="a, b", nonce="x", Basic realm="c"' the token Digest
    // has no "=" after it and opens a challenge, realm and nonce join it, and Basic opens the
    // next. The comma inside the quotes is consumed by readQuoted() and splits nothing.
    void readInto(QList<Challenge>& challenges)
    {
        while (true) {
            skipSeparators();
            if (at_ >= text_.size())
                return;
            const QByteArray token = readToken();
            if (token.isEmpty())
                return;  // unreadable from here on
            skipSpace();
            // The check for an empty list protects back() below: a parameter before any scheme has
            // no challenge to join. It is then taken for a scheme, and the reading stops at its
            // "=".
            if (at_ < text_.size() && text_[at_] == '=' && !challenges.isEmpty()) {
                ++at_;
                skipSpace();
                Challenge& current = challenges.back();
                bool clean = true;
                QByteArray value = peek() == '"' ? readQuoted(clean) : readToken();
                current.clean = current.clean && clean;
                current.params.append({token.toLower(), value});
            } else {
                challenges.append(Challenge{token, {}, true});
                skipToken68();
            }
        }
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    static bool isToken68Char(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~' || c == '+' || c == '/';
    }

    // A scheme may carry one token68 ("Basic abc==") in place of parameters; a token
    // followed by "=" and a value is a parameter instead and stays.
    void skipToken68()
    {
        qsizetype i = at_;
        while (i < text_.size() && isToken68Char(text_[i]))
            ++i;
        if (i == at_)
            return;
        while (i < text_.size() && text_[i] == '=')
            ++i;
        qsizetype j = i;
        while (j < text_.size() && (text_[j] == ' ' || text_[j] == '\t'))
            ++j;
        // Moves on only if the token reaches the end of its list element. For "abc==" it does; for
        // 'realm="x"' a quote follows the "=", so the position stays and realm is read as a
        // parameter.
        if (j == text_.size() || text_[j] == ',' || text_[j] == '\n')
            at_ = j;
    }

    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }

    void skipSeparators()
    {
        while (at_ < text_.size()
               && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == ',' || text_[at_] == '\n'
                   || text_[at_] == '\r'))
            ++at_;
    }

    QByteArray readToken()
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && isTokenChar(text_[at_]))
            ++at_;
        return text_.mid(start, at_ - start);
    }

    // Must be called at the opening quote. A backslash makes the next character literal, so a\"b
    // gives a"b and the value doesn't end there.
    QByteArray readQuoted(bool& clean)
    {
        QByteArray value;
        ++at_;  // the opening quote
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\' && at_ + 1 < text_.size())
                ++at_;
            const auto c = static_cast<unsigned char>(text_[at_]);
            // authorization() sends such values back, where a line break would split the header.
            if (c < 32 || c == 127)
                clean = false;
            value.append(text_[at_]);
            ++at_;
        }
        if (at_ >= text_.size())
            clean = false;  // unterminated
        else
            ++at_;
        return value;
    }

    const QByteArray& text_;
    qsizetype at_ = 0;
};

QByteArray md5Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The reverse of readQuoted(): a quote or backslash inside the value gets a backslash before it.
QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append('"');
    return out;
}

// Compares whole options: "auth-int,auth" qualifies, "auth-int" alone does not.
bool offersAuth(const QByteArray& qop)
{
    for (const QByteArray& option : qop.split(',')) {
        if (option.trimmed().toLower() == "auth")
            return true;
    }
    return false;
}

} // namespace

// Server order decides among the usable challenges. One with another algorithm, such as SHA-256,
// is skipped, so a later MD5 one can still be taken.
std::optional<HTTPDigest> HTTPDigest::fromChallenges(const QList<QByteArray>& headerValues)
{
    QList<Challenge> challenges;
    for (const QByteArray& value : headerValues)
        ChallengeReader(value).readInto(challenges);
    for (const Challenge& c : challenges) {
        if (c.scheme.toLower() != "digest" || !c.clean)
            continue;
        const auto nonce = c.param("nonce");
        if (!nonce || nonce->isEmpty())
            continue;
        HTTPDigest digest;
        digest.realm_ = c.param("realm").value_or(QByteArray());
        digest.nonce_ = *nonce;
        // The flag keeps an empty opaque apart from a missing one, as only the first is sent back.
        if (const auto opaque = c.param("opaque")) {
            digest.opaque_ = *opaque;
            digest.hasOpaque_ = true;
        }
        // Kept as the server spelled it for the reply; only the comparison is in lower case. A
        // missing algorithm means MD5.
        digest.algorithm_ = c.param("algorithm").value_or(QByteArray());
        const QByteArray algorithm = digest.algorithm_.toLower();
        if (!algorithm.isEmpty() && algorithm != "md5" && algorithm != "md5-sess")
            continue;
        digest.sessionAlgorithm_ = algorithm == "md5-sess";
        if (const auto qop = c.param("qop")) {
            if (!offersAuth(*qop))
                continue;
            digest.qopAuth_ = true;
        }
        return digest;
    }
    return std::nullopt;
}

// Sixteen random bytes from the system's generator, as 32 hex digits.
QByteArray HTTPDigest::newClientNonce()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

// Method and uri must be exactly those of the request, since the server hashes its own view of
// them. The count must rise with each reuse of a nonce, or the server may take the request for a
// replay.
QByteArray HTTPDigest::authorization(const QString& username, const QString& password, const QByteArray& method,
                                     const QByteArray& uri, quint32 nonceCount, const QByteArray& clientNonce) const
{
    const QByteArray user = username.toUtf8();
    QByteArray ha1 = md5Hex(user + ':' + realm_ + ':' + password.toUtf8());
    if (sessionAlgorithm_)
        ha1 = md5Hex(ha1 + ':' + nonce_ + ':' + clientNonce);
    const QByteArray ha2 = md5Hex(method + ':' + uri);
    // Eight hex digits, hashed and sent in the same form: 26 becomes "0000001a".
    const QByteArray nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    const QByteArray response = qopAuth_ ? md5Hex(ha1 + ':' + nonce_ + ':' + nc + ':' + clientNonce + ":auth:" + ha2)
                                         : md5Hex(ha1 + ':' + nonce_ + ':' + ha2);
    QByteArray header = "Digest username=" + quoted(user) + ", realm=" + quoted(realm_) + ", nonce=" + quoted(nonce_)
                        + ", uri=" + quoted(uri);
    if (!algorithm_.isEmpty())
        header += ", algorithm=" + algorithm_;
    header += ", response=" + quoted(response);
    if (hasOpaque_)
        header += ", opaque=" + quoted(opaque_);
    if (qopAuth_)
        header += ", qop=auth, nc=" + nc + ", cnonce=" + quoted(clientNonce);
    return header;
}

} // namespace rz
