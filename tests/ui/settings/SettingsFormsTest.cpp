// The settings forms' C++: the guides' bold runs, the port field and the line's buttons.
#include "ui/settings/FormInput.h"
#include "ui/settings/GuideText.h"
#include "ui/settings/LineControls.h"

#include <gtest/gtest.h>

namespace rz {
namespace settings_forms_test {

// Checks the logic behind the settings forms without loading any view. The guide steps are written
// with ** around bold words, and styled() turns that into escaped text with <b> tags; the step
// lists are checked both before and after this. The form checks return an empty string for good
// input and a German message for bad input, and problem() picks one of them by a field's name. The
// line's buttons are decided from an account and a registration state alone.
TEST(GuideText, BoldRunsBecomeBoldAndEverythingElseStaysAsWritten)
{
    // Angle brackets and & are escaped, so tags in the source show as text and the only markup in
    // the result is the <b> pairs. A ** without a partner stays as typed: in "**a** und **b" the
    // first two markers pair up and the third is left over. A backslash before a star, written as
    // two in the literal, keeps the star and drops the backslash.
    const struct {
        const char16_t* text;
        const char16_t* styled;
    } cases[] = {
        {u"1. Im Browser **fritz.box** öffnen und anmelden.", u"1. Im Browser <b>fritz.box</b> öffnen und anmelden."},
        // A numbered step stays a plain line: no list, no renumbering.
        {u"2. **A** → **B**.", u"2. <b>A</b> → <b>B</b>."},
        {u"a < b & c > d", u"a &lt; b &amp; c &gt; d"},
        {u"**<i>nicht kursiv</i>**", u"<b>&lt;i&gt;nicht kursiv&lt;/i&gt;</b>"},
        {u"ein **Rest", u"ein **Rest"},
        {u"**a** und **b", u"<b>a</b> und **b"},
        {u"****", u"<b></b>"},
        {u"", u""},
        {u"ohne Sterne * einzeln", u"ohne Sterne * einzeln"},
        {u"**Nutzerkennung** (z. B. \\*\\*71)", u"<b>Nutzerkennung</b> (z. B. **71)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuideText::styled(QString::fromUtf16(c.text)), QString::fromUtf16(c.styled)) << QString::fromUtf16(c.text).toStdString();
}

TEST(GuideText, TheGuidesNumberTheirStepsAndNameTheRouter)
{
    const QStringList phone = GuideText::phoneStepTexts(QStringLiteral("fritz.box"));
    const QStringList data = GuideText::fritzDataStepTexts(QStringLiteral("fritz.box"));
    // The checks below read phone[5] and data[4], so a shorter list has to end the test here.
    ASSERT_EQ(phone.size(), 6);
    ASSERT_EQ(data.size(), 5);
    // The number is part of each text and has to match its position, counted from 1. Inserting a
    // step means renumbering those after it.
    for (qsizetype i = 0; i < phone.size(); ++i)
        EXPECT_TRUE(phone[i].startsWith(QString::number(i + 1) + QStringLiteral(". "))) << phone[i].toStdString();
    for (qsizetype i = 0; i < data.size(); ++i)
        EXPECT_TRUE(data[i].startsWith(QString::number(i + 1) + QStringLiteral(". "))) << data[i].toStdString();
    // The step lists still carry the ** markers, with the given host already filled in; styled()
    // is applied afterwards.
    EXPECT_EQ(phone[0], QStringLiteral("1. Im Browser **fritz.box** öffnen und anmelden."));
    EXPECT_EQ(phone[5], QStringLiteral("6. Registrar: **fritz.box** (oder die IP der FRITZ!Box, z. B. 192.168.178.1), Port **5060**."));
    EXPECT_EQ(GuideText::styled(data[4]), QStringLiteral("5. Benutzername und Kennwort hier eintragen und <b>„Verbindung testen“</b> klicken."));
    // The published guides are the styled steps with the configured host.
    GuideText guides;
    EXPECT_EQ(guides.phoneSteps()[0], QStringLiteral("1. Im Browser <b>fritz.box</b> öffnen und anmelden."));
    EXPECT_EQ(guides.fritzDataSteps().size(), 5);
}

TEST(FormInput, APortIsAWholeNumberFromOneTo65535WithoutGrouping)
{
    // Blanks and tabs at the ends are dropped, but a line break is refused. Leading zeros are
    // harmless, so "05060" is 5060. Signs, grouping such as "5.060", a letter O in place of a zero
    // and Arabic digits are refused, and a number too large for an int is refused and does not
    // wrap into the range.
    const struct {
        const char16_t* text;
        int port;  // -1: refused
    } cases[] = {
        {u"5060", 5060},     {u" 5060\t", 5060}, {u"1", 1},         {u"65535", 65535},  {u"05060", 5060},
        {u"0", -1},          {u"65536", -1},     {u"70000", -1},    {u"50 60", -1},     {u"5O60", -1},
        {u"", -1},           {u"  ", -1},        {u"-5060", -1},    {u"+5060", -1},     {u"5.060", -1},
        {u"5,060", -1},      {u"٥٠٦٠", -1},      {u"5060\n", -1},   {u"99999999999999999999999", -1},
    };
    FormInput input;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(input.portValue(text), c.port);
        // The two functions have to agree: text that gives a port has no problem, and text that
        // gives -1 has one. Otherwise a field could show no error while its value is unusable.
        EXPECT_EQ(input.portProblem(text).isEmpty(), c.port > 0);
        if (c.port < 0) {
            // Empty text, stray characters and a number out of range share this one message.
            EXPECT_EQ(input.portProblem(text), QStringLiteral("Der Port muss eine Zahl zwischen 1 und 65535 sein."));
        }
    }
    EXPECT_EQ(input.portText(5060), QStringLiteral("5060"));
    // The text has no grouping separator, which portValue() would refuse when the field is read
    // again.
    EXPECT_EQ(input.portText(65535), QStringLiteral("65535"));
}

TEST(FormInput, RefusesWhatTheAccountAndTheRouterSyncWouldRefuse)
{
    FormInput input;
    EXPECT_EQ(input.usernameProblem(QStringLiteral("620")), QString());
    EXPECT_EQ(input.usernameProblem(QStringLiteral(" 620 ")), QString()) << "blanks at the ends are trimmed on use";
    // The blank inside the name is what counts here; the ones around " 620 " above pass.
    EXPECT_EQ(input.usernameProblem(QStringLiteral("max muster")), QStringLiteral("„Benutzername“ darf keine Leerzeichen enthalten."));
    // The message starts with the label of the field in quotes, so the same rule reads differently
    // for the registrar and the authentication name.
    EXPECT_EQ(input.registrarProblem(QStringLiteral("fritz\nbox")),
              QStringLiteral("„Registrar“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."));
    EXPECT_EQ(input.authNameProblem(QStringLiteral("a\"b")),
              QStringLiteral("„Authentifizierungsname“ darf keine Zeilenumbrüche, Steuerzeichen oder Anführungszeichen enthalten."));
    EXPECT_EQ(input.displayNameProblem(QStringLiteral("Büro \"Mitte\"")), QString()) << "quotes are fine in the display name";
    // 2048 plain letters break no rule about characters, so the length alone is what gets refused.
    EXPECT_EQ(input.registrarProblem(QString(2048, u'a')), QStringLiteral("„Registrar“ ist zu lang (höchstens 253 Zeichen)."));
    EXPECT_EQ(input.routerAddressProblem(QString(2048, u'a')), QStringLiteral("Die Adresse ist zu lang (höchstens 253 Zeichen)."));
    EXPECT_EQ(input.routerAddressProblem(QStringLiteral(" 192.168.178.1 ")), QString());
    EXPECT_EQ(input.routerAddressProblem(QStringLiteral("fritz box")),
              QStringLiteral("Die Adresse darf keine Leerzeichen, Zeilenumbrüche oder Steuerzeichen enthalten."));
    EXPECT_EQ(input.routerUsernameProblem(QStringLiteral("telefon-app")), QString());
    // The router's user name has its own rule, and its message does not mention quotes as the one
    // for the SIP authentication name does.
    EXPECT_EQ(input.routerUsernameProblem(QStringLiteral("a\r\nb")),
              QStringLiteral("„Benutzername“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten."));
}

// The fields name their check; a name that reaches no check would let every text through.
TEST(FormInput, EveryFieldNameReachesItsCheck)
{
    FormInput input;
    // One text that each check has a reason to refuse: it is no number, has a blank and a line
    // break inside, and is 4 + 300 = 304 characters long. The display name accepts quotes, so
    // quotes would not do here.
    const QString bad = QStringLiteral("a b\n") + QString(300, u'x');
    for (const char* field : {"port", "username", "registrar", "authName", "displayName", "routerAddress", "routerUsername"})
        EXPECT_FALSE(input.problem(QString::fromLatin1(field), bad).isEmpty()) << field;
    // Good values have to pass as well; a problem() that refused everything would satisfy the loop
    // above.
    EXPECT_EQ(input.problem(QStringLiteral("port"), QStringLiteral("5060")), QString());
    EXPECT_EQ(input.problem(QStringLiteral("registrar"), QStringLiteral("fritz.box")), QString());
    // An unknown name gives an empty string, the same answer as for good input. A misspelt name in
    // a form therefore switches its check off without a sign, which is why each name is tried
    // above.
    EXPECT_EQ(input.problem(QStringLiteral("Port"), bad), QString()) << "names are exact";
}

TEST(LineControls, ConnectNeedsACompleteAccountAndNoRegistrationUnderWay)
{
    using State = RegistrationStatus::State;
    // Each of the other accounts is a copy of this one with a single field spoilt, so a refused
    // connect can be traced to that field.
    SIPAccount complete;
    complete.username = QStringLiteral("620");
    complete.password = QStringLiteral("geheim");
    complete.registrar = QStringLiteral("fritz.box");
    SIPAccount noPassword = complete;
    noPassword.password.clear();
    SIPAccount blankUser = complete;
    // Blanks and tabs alone count as no user name, and the same goes for the registrar below.
    blankUser.username = QStringLiteral(" \t ");
    SIPAccount blankRegistrar = complete;
    blankRegistrar.registrar = QStringLiteral("  ");
    // Connecting needs a complete account and a state other than registering, so it stays possible
    // while registered. Disconnecting is possible in each state but off.
    const struct {
        const char* name;
        SIPAccount account;
        State state;
        bool connect;
        bool disconnect;
    } cases[] = {
        {"complete, off", complete, State::off, true, false},
        {"complete, registering", complete, State::registering, false, true},
        {"complete, registered", complete, State::registered, true, true},
        {"complete, failed", complete, State::failed, true, true},
        {"no password", noPassword, State::off, false, false},
        {"blank user", blankUser, State::failed, false, true},
        {"blank registrar", blankRegistrar, State::off, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineControls::connectAllowed(c.account, c.state), c.connect);
        // disconnectAllowed() does not look at the account: with a blank user and a failed
        // registration, connecting is refused while disconnecting still works.
        EXPECT_EQ(LineControls::disconnectAllowed(c.state), c.disconnect);
    }
}

} // namespace settings_forms_test
} // namespace rz
