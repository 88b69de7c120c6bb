/*
 * Checks address handling between text and socket form, where failure shows in two ways: resolve
 * throws a SIPError, while parseIPv4Literal and localIP give back an empty optional.
 */
#include "media/net/NetUtil.h"
#include "media/base/SIPError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace rz {
namespace net_util_test {

TEST(NetUtil, ResolvesALiteralWithPortInNetworkOrder)
{
    IPv4Address address = NetUtil::resolve("192.168.178.1", 5060);
    EXPECT_EQ(NetUtil::ipString(address), "192.168.178.1");
    EXPECT_EQ(address.port, 5060);
    // The address holds the port in host order and toSockaddr converts it: 5060 is 0x13C4, stored
    // as the bytes 13 C4.
    EXPECT_EQ(address.toSockaddr().sin_port, htons(5060));
}

TEST(NetUtil, UnknownNameThrowsTheGermanTextWithTheNameInQuotes)
{
    try {
        NetUtil::resolve("no-such-host.invalid", 5060);
        // Without this, a resolve that returned normally would pass the test.
        FAIL();
    } catch (const SIPError& error) {
        EXPECT_EQ(error.message(), "Die Adresse „no-such-host.invalid“ wurde nicht gefunden. Ist der Computer im FRITZ!Box-Netz?");
    }
}

TEST(NetUtil, IpStringOfZeroAddress)
{
    EXPECT_EQ(NetUtil::ipString(IPv4Address{}), "0.0.0.0");
}

TEST(NetUtil, LocalAddressTowardLoopbackAndUnreachable)
{
    EXPECT_EQ(NetUtil::localIP(*NetUtil::parseIPv4Literal("127.0.0.1", 5060)), "127.0.0.1");
    // The broadcast address cannot be connected to without SO_BROADCAST: no address.
    EXPECT_FALSE(NetUtil::localIP(*NetUtil::parseIPv4Literal("255.255.255.255", 5060)).has_value());
}

TEST(NetUtil, ParsesOnlyDottedQuadLiterals)
{
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"127.0.0.1", true}, {"192.168.178.1", true}, {"0.0.0.0", true},
        {"fritz.box", false}, {"1.2.3", false}, {"256.1.1.1", false}, {"", false},
        {"1.2.3.4 ", false}, {std::string("1.2.3.4\0x", 9), false}, {"::1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetUtil::parseIPv4Literal(c.text, 1).has_value(), c.ok) << c.text;
}

} // namespace net_util_test
} // namespace rz
