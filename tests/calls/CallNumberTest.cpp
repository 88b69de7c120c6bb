// The numbers outside text becomes: links, the dial string of a SIP call, the number handed
// to the desktop's telephone program. Only ASCII reaches a URI.
#include "calls/CallNumber.h"

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace call_number_test {

using Outcome = CallNumber::Link::Outcome;

struct LinkCase {
    const char* link;
    Outcome outcome;
    const char* number;
};

TEST(CallNumber, LinksGiveTheirNumberInASCII)
{
    const LinkCase cases[] = {
        {"tel:+49%20111%20222333", Outcome::number, "+49111222333"},
        {"tel://0111-222;phone-context=x", Outcome::number, "0111222"},
        {"callto:0049-111-222?x=1", Outcome::number, "0049111222"},
        {"TEL:(030) 12 34", Outcome::number, "0301234"},
        {"sip:0111222@fritz.box", Outcome::ignored, ""},
        {"mailto:anna@example.org", Outcome::ignored, ""},
        {"tel:abc", Outcome::ignored, ""},
        {"tel:*#", Outcome::ignored, ""},
        // Arabic-Indic and full-width digits are digits; ½, ² and Roman numerals are not.
        {"tel:\u0660\u0661\u0661\u0661\u0662\u0662\u0662", Outcome::number, "0111222"},
        {"tel:%D9%A0%D9%A1%D9%A1", Outcome::number, "011"},
        {"tel:\uFF10\uFF13\uFF10", Outcome::number, "030"},
        {"tel:0111\u00BD", Outcome::number, "0111"},
        {"tel:01\u00B211\u2167", Outcome::number, "0111"},
        {"tel:\u00BD", Outcome::ignored, ""},
        {"tel:*21*0900123#", Outcome::number, "*21*0900123#"},
        // Bytes that are no UTF-8 stay undecoded, and their digits still count.
        {"tel:0301%FF234", Outcome::number, "0301234"},
    };
    for (const LinkCase& c : cases) {
        const CallNumber::Link link = CallNumber::fromLink(QString::fromUtf8(c.link));
        EXPECT_EQ(link.outcome, c.outcome) << c.link;
        EXPECT_EQ(link.number, QString::fromUtf8(c.number)) << c.link;
    }
}

TEST(CallNumber, AnOverlongLinkIsRefusedNotCut)
{
    const QString digits(10000, u'1');
    EXPECT_EQ(CallNumber::fromLink(QStringLiteral("tel:") + digits).outcome, Outcome::tooLong);
    const QString longest(CallNumber::maxLinkNumberLength, u'7');
    EXPECT_EQ(CallNumber::fromLink(QStringLiteral("tel:") + longest).number, longest);
    EXPECT_EQ(CallNumber::fromLink(QStringLiteral("tel:") + longest + u'7').outcome, Outcome::tooLong);
}

TEST(CallNumber, DialStringsAndHandedOnNumbers)
{
    struct Case {
        const char* number;
        const char* dialString;
        const char* handoff;
    };
    const Case cases[] = {
        {"0111 222#33", "0111222%2333", "011122233"},
        {"#", "%23", ""},
        {"*31#0111", "*31%230111", "*310111"},
        {"+49 (30) 12-34", "+49301234", "+49301234"},
        {"\u0660\u0663\u0660", "030", "030"},
        {"\u00BD\u00B2", "", ""},
        {"Anna", "", ""},
        {"030;x=%41", "03041", "03041"},
        // A digit outside the basic plane (mathematical bold digits) is one digit.
        {"\U0001D7CE\U0001D7CF", "01", "01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallNumber::dialString(QString::fromUtf8(c.number)), QString::fromUtf8(c.dialString)) << c.number;
        EXPECT_EQ(CallNumber::handoffNumber(QString::fromUtf8(c.number)), QString::fromUtf8(c.handoff)) << c.number;
    }
}

} // namespace call_number_test
} // namespace rz
