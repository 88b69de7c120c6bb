// The hints after a failed connection test, fed with every failure text the SIP client can
// report for a registration: a reworded text that loses its hints fails here.
#include "ui/setup/ConnectionFixes.h"

#include "media/MediaTexts.h"
#include "sip/SIPTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace rz {
namespace connection_fixes_test {

using Cause = ConnectionFixes::Cause;

// A string_view need not end in a null character, so the length is passed along.
QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

TEST(ConnectionFixes, EveryFailureTextOfTheSIPClientGetsTheHintsForItsCause)
{
    // The cause is read from the text alone, so even refusals built by one function have to land
    // in different places: 408 counts as unreachable, 403 as credentials, 404 and 500 as other.
    const struct {
        // Holds its own copy, so fixed texts and those assembled by a function fit in one table.
        std::string text;
        Cause cause;
    } cases[] = {
        {std::string(SIPTexts::registrarSilent), Cause::unreachable},
        {std::string(SIPTexts::noRoute), Cause::unreachable},
        {MediaTexts::hostNotFound("fritz.box"), Cause::unreachable},
        {SIPTexts::registrationRefused(408, "Request Timeout"), Cause::unreachable},
        {std::string(SIPTexts::badCredentials), Cause::credentials},
        {std::string(SIPTexts::forbidden), Cause::credentials},
        {SIPTexts::registrationRefused(403, "Forbidden"), Cause::credentials},
        {SIPTexts::registrationRefused(404, "Not Found"), Cause::other},
        {SIPTexts::registrationRefused(500, "Server Internal Error"), Cause::other},
        {SIPTexts::unsafeField(SIPTexts::usernameLabel, false), Cause::other},
        {SIPTexts::unsafeField(SIPTexts::registrarLabel, false), Cause::other},
        {std::string(SIPTexts::badPort), Cause::other},
        {std::string(MediaTexts::socketNotOpened), Cause::other},
        {MediaTexts::portTaken(5060), Cause::other},
    };
    for (const auto& c : cases) {
        const QString text = q(c.text);
        EXPECT_EQ(ConnectionFixes::causeOf(text), c.cause) << c.text;
        // The hints depend on the router as well as the cause, so each text is tried with a
        // FRITZ!Box and with a router that has an authentication name.
        const QStringList fritz = ConnectionFixes::fixes(text, RouterKind::fritzbox);
        const QStringList speedport = ConnectionFixes::fixes(text, RouterKind::speedport);
        switch (c.cause) {
        case Cause::credentials:
            // The size is asserted before the list is indexed; a list that is too short ends the
            // test here instead of being read past its end.
            ASSERT_EQ(fritz.size(), 2) << c.text;
            EXPECT_TRUE(fritz[0].startsWith(u"Prüfe **Benutzername** und **Kennwort**"));
            // The same failure gives a Speedport one hint more, the authentication name, in third
            // place.
            ASSERT_EQ(speedport.size(), 3) << c.text;
            EXPECT_TRUE(speedport[2].contains(u"**Authentifizierungsname**"));
            break;
        case Cause::unreachable:
            // For an unreachable router the kind makes no difference: a Speedport gets the same
            // four hints, including the FRITZ!Box address.
            ASSERT_EQ(fritz.size(), 4) << c.text;
            EXPECT_EQ(fritz[1], u"Stimmt die **Adresse**? Bei FRITZ!Box: **fritz.box** – oder probier **192.168.178.1**.");
            EXPECT_EQ(speedport, fritz);
            break;
        case Cause::other:
            // The extra parentheses keep the commas inside the braces from being taken as separate
            // macro arguments.
            EXPECT_EQ(fritz, (QStringList{u"Prüfe alle Felder noch einmal genau."_qs,
                                          u"Ist dein Computer mit dem WLAN deines Routers verbunden?"_qs,
                                          u"Starte den Router neu, warte 3 Minuten und teste noch einmal."_qs}))
                << c.text;
            EXPECT_EQ(speedport, fritz);
            break;
        }
    }
}

TEST(ConnectionFixes, RejectedCredentialsWinOverSilenceAndCaseDoesNotMatter)
{
    // Holds a sign of both causes, 403 and a timeout, and must come out as credentials.
    EXPECT_EQ(ConnectionFixes::causeOf(u"403 nach TIMEOUT"_qs), Cause::credentials);
    EXPECT_EQ(ConnectionFixes::causeOf(u"ZUGANG VERWEIGERT"_qs), Cause::credentials);
    EXPECT_EQ(ConnectionFixes::causeOf(u"Gerät nicht erreichbar"_qs), Cause::unreachable);
    // An empty text matches no cause and falls through to the general hints.
    EXPECT_EQ(ConnectionFixes::causeOf(u""_qs), Cause::other);
    // Every kind but the FRITZ!Box has an authentication name to check.
    for (RouterKind kind : {RouterKind::otherPBX, RouterKind::vodafoneStation, RouterKind::o2HomeBox, RouterKind::unknown})
        EXPECT_EQ(ConnectionFixes::fixes(u"403"_qs, kind).size(), 3);
}

} // namespace connection_fixes_test
} // namespace rz
