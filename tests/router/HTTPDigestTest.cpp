// Which challenges the digest login answers, and the answer itself.
#include "router/HTTPDigest.h"

#include <gtest/gtest.h>

namespace rz {
namespace http_digest_test {

// The client nonce and the request count are passed in rather than drawn, so the response can be
// compared exactly. It is the MD5 of HA1, nonce, 00000001, cnonce, auth and HA2 joined by colons,
// where HA1 hashes user, realm and password and HA2 hashes GET and the path.
TEST(HTTPDigest, AnswersTheKnownExampleOfTheStandard)
{
    const auto digest = HTTPDigest::fromChallenges(
        {"Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
         "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""});
    ASSERT_TRUE(digest);
    const QByteArray header = digest->authorization(QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"), "GET",
                                                    "/dir/index.html", 1, "0a4f113b");
    // The header is compared as one string, so a change in parameter order or quoting fails too.
    // Of the offered auth and auth-int the answer takes auth, and the count 1 is written as eight
    // hexadecimal digits without quotes.
    EXPECT_EQ(header,
              "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
              "uri=\"/dir/index.html\", response=\"6629fae49393a05397450978507c4ef1\", "
              "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, nc=00000001, cnonce=\"0a4f113b\"");
}

TEST(HTTPDigest, ChoosesOnlyChallengesItCanAnswer)
{
    // Each list entry is one header value, and a single value may carry several challenges, as in
    // the rows that start with Basic and go on with Digest. One answerable challenge is enough for
    // the whole list.
    const std::pair<QList<QByteArray>, bool> cases[] = {
        {{"Basic realm=\"x\""}, false},
        {{"Digest realm=\"x\", nonce=\"n\", algorithm=SHA-256"}, false},
        {{"Digest realm=\"x\", nonce=\"n\", qop=\"auth-int\""}, false},
        {{"Digest realm=\"x\""}, false},  // no nonce
        {{"Digest realm=\"x\", nonce=\"n\r\nX-Evil: 1\""}, false},
        {{"Digest realm=\"x\", nonce=\"n"}, false},  // unterminated
        {{"Digest realm=\"x\", nonce=\"n\", algorithm=MD5, qop=\"auth\""}, true},
        {{"Digest realm=\"x\", nonce=\"n\", algorithm=md5-sess"}, true},
        {{"Basic realm=\"x\", Digest realm=\"y\", nonce=\"n\""}, true},
        {{"Basic abc==, Digest nonce=n"}, true},
        {{"Basic realm=\"x\"", "Digest realm=\"y\", nonce=\"n\""}, true},
        {{"Digest realm=\"x\", nonce=\"n\", algorithm=SHA-256", "Digest realm=\"x\", nonce=\"m\", algorithm=MD5"}, true},
    };
    for (const auto& [values, answerable] : cases)
        EXPECT_EQ(HTTPDigest::fromChallenges(values).has_value(), answerable) << values.join(" | ").toStdString();

    // Both challenges are Digest and differ in nonce, so reading back m proves that the SHA-256
    // one was passed over, not merely that something was accepted.
    const auto md5 = HTTPDigest::fromChallenges(
        {"Digest realm=\"x\", nonce=\"n\", algorithm=SHA-256", "Digest realm=\"x\", nonce=\"m\", algorithm=MD5"});
    EXPECT_EQ(md5->nonce(), "m");
    // Backslash escapes inside a quoted value are resolved, and nonce and qop are also accepted as
    // bare tokens.
    const auto unquoted = HTTPDigest::fromChallenges({"Digest realm=\"a \\\"b\\\"\", nonce=abc, qop=auth"});
    ASSERT_TRUE(unquoted);
    EXPECT_EQ(unquoted->realm(), "a \"b\"");
    EXPECT_EQ(unquoted->nonce(), "abc");
    EXPECT_TRUE(unquoted->usesQop());
}

TEST(HTTPDigest, DrawsAFreshClientNonceEachTime)
{
    const QByteArray a = HTTPDigest::newClientNonce();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, HTTPDigest::newClientNonce());
}

} // namespace http_digest_test
} // namespace rz
