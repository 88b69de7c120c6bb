// The playout buffer on its own: arrivals and ticks in, decisions out, written as scripts.
//
// A script is a list of steps: "+N" is the packet numbered N arriving, "t" one tick of the
// playout clock, "tK" K ticks. What comes out is written the same way, one word per step that
// says something: a tick gives "-" (nothing to hand out), "N" (play packet N), "cN" (conceal
// missing packet N) or "x" (give up: the gap is too long); an arrival gives "late" or "dup",
// and nothing when it is stored.
#include "media/rtp/JitterBuffer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace rz {
namespace jitter_buffer_test {

std::string run(JitterBuffer& buffer, const std::string& script)
{
    std::istringstream steps(script);
    std::string out;
    auto say = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    for (std::string step; steps >> step;) {
        if (step[0] == '+') {
            const std::int64_t sequence = std::stoll(step.substr(1));
            // The payload names its packet, so that a play shows which one it was.
            switch (buffer.insert(sequence, {std::uint8_t(sequence & 0xFF)})) {
            case JitterBuffer::Arrival::stored: break;
            case JitterBuffer::Arrival::late: say("late"); break;
            case JitterBuffer::Arrival::duplicate: say("dup"); break;
            }
            continue;
        }
        const int ticks = step.size() > 1 ? std::stoi(step.substr(1)) : 1;
        for (int i = 0; i < ticks; ++i) {
            const JitterBuffer::Playout next = buffer.tick();
            switch (next.kind) {
            case JitterBuffer::Playout::Kind::wait: say("-"); break;
            case JitterBuffer::Playout::Kind::play:
                EXPECT_EQ(next.payload, JitterBuffer::Payload{std::uint8_t(next.sequence & 0xFF)});
                say(std::to_string(next.sequence));
                break;
            case JitterBuffer::Playout::Kind::conceal: say("c" + std::to_string(next.sequence)); break;
            case JitterBuffer::Playout::Kind::giveUp: say("x"); break;
            }
        }
    }
    return out;
}

struct Script {
    const char* behaviour;
    const char* steps;
    const char* playout;
};

class JitterBufferScripts : public testing::TestWithParam<Script> {};

TEST_P(JitterBufferScripts, PlayOut)
{
    JitterBuffer buffer;
    EXPECT_EQ(run(buffer, GetParam().steps), GetParam().playout);
}

// clang-format off
const Script scripts[] = {
    {"playout waits for three packets and starts with the smallest",
     "+11 +10 t +12 t t t",                          "- 10 11 12"},
    {"packets in any order within the buffer play in order",
     "+1 +3 +2 t3 +5 +4 t2",                         "1 2 3 4 5"},
    {"a missing packet is concealed and playout goes on after it",
     "+1 +2 +3 t3 +5 +6 t3",                         "1 2 3 c4 5 6"},
    {"five missing in a row are concealed, the sixth gives up and it waits again",
     "+1 +2 +3 t10",                                 "1 2 3 c4 c5 c6 c7 c8 x -"},
    {"after giving up, three new packets start playout again from the smallest",
     "+1 +2 +3 t9 +20 +21 t +22 t2",                 "1 2 3 c4 c5 c6 c7 c8 x - 20 21"},
    {"a packet behind playout is late",
     "+1 +2 +3 t2 +1 +2 t",                          "1 2 late late 3"},
    {"a packet already waiting is a duplicate",
     "+1 +2 +2 +3 t3",                               "dup 1 2 3"},
    {"the packet concealed with nothing buffered comes late: it plays next, and the rest a frame later",
     "+1 +2 +3 t4 +4 t +5 +6 t3",                    "1 2 3 c4 4 5 6 c7"},
    {"after two concealed the first of them comes: both play, two frames later",
     "+1 +2 +3 t5 +4 +5 t2 +6 t",                    "1 2 3 c4 c5 4 5 6"},
    {"a packet older than the gap while concealing an empty buffer starts playout over with it",
     "+10 +11 +12 t4 +5 t +6 +7 t3",                 "10 11 12 c13 - 5 6 7"},
    {"a late packet while concealing is late as long as packets wait",
     "+1 +2 +3 t3 +6 t +4 t",                        "1 2 3 c4 late c5"},
    {"more than twelve packets: the smallest go, and playout skips past them",
     "+100 +101 +102 t +103 +104 +105 +106 +107 +108 +109 +110 +111 +112 +113 +114 t2",
                                                     "100 103 104"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Arrivals, JitterBufferScripts, testing::ValuesIn(scripts),
                         [](const testing::TestParamInfo<Script>& info) { return "script" + std::to_string(info.index); });

// A stream of packets numbered from 1: `ahead` more than the priming's three arrive before the
// first tick, then one arrives after each tick, as fast as playout takes them.
class SteadyStream {
public:
    explicit SteadyStream(int ahead)
    {
        std::string script;
        for (int i = 0; i < 3 + ahead; ++i)
            script += "+" + std::to_string(next_++) + " ";
        run(buffer, script);
    }
    // `count` ticks; what they played.
    std::string ticks(int count)
    {
        std::string script;
        for (int i = 0; i < count; ++i)
            script += "t +" + std::to_string(next_++) + " ";
        return run(buffer, script);
    }

    JitterBuffer buffer;

private:
    int next_ = 1;
};

std::string numbers(int from, int to)
{
    std::string out;
    for (int s = from; s <= to; ++s)
        out += (s > from ? " " : "") + std::to_string(s);
    return out;
}

TEST(JitterBuffer, AtThePrimingsDelayNothingIsEverDropped)
{
    SteadyStream stream(0);
    EXPECT_EQ(stream.ticks(200), numbers(1, 200));
    EXPECT_EQ(stream.buffer.trimmed(), 0);
    EXPECT_EQ(stream.buffer.size(), JitterBuffer::targetPackets);
}

TEST(JitterBuffer, ABacklogThatStaysIsCutBackOnePacketPerHalfSecondDownToThePrimings)
{
    // Four packets more than the priming leaves, as after the playout thread was held up.
    SteadyStream stream(4);
    stream.ticks(4 * JitterBuffer::backlogTicks);
    EXPECT_EQ(stream.buffer.trimmed(), 4);
    EXPECT_EQ(stream.buffer.size(), JitterBuffer::targetPackets);
    // Back at the priming's delay, it stays there.
    stream.ticks(4 * JitterBuffer::backlogTicks);
    EXPECT_EQ(stream.buffer.trimmed(), 4);
}

TEST(JitterBuffer, TheCutSkipsOnePacketAndPlayoutGoesOnWithTheNext)
{
    SteadyStream stream(1);
    const int window = JitterBuffer::backlogTicks;
    // 1…25 play, then packet 26 is cut and 27 follows at once.
    EXPECT_EQ(stream.ticks(window + 2), numbers(1, window) + " " + numbers(window + 2, window + 3));
    EXPECT_EQ(stream.buffer.trimmed(), 1);
}

TEST(JitterBuffer, PacketsArrivingInPairsAreNeverCut)
{
    // Bunched arrivals drain between the bunches: that is jitter, not a backlog.
    JitterBuffer buffer;
    std::string script = "+1 +2 +3";
    for (int s = 4; s < 200; s += 2)
        script += " t t +" + std::to_string(s) + " +" + std::to_string(s + 1);
    const std::string out = run(buffer, script);
    EXPECT_EQ(buffer.trimmed(), 0);
    EXPECT_EQ(out, numbers(1, 196));
}

TEST(JitterBuffer, ResetForgetsEverything)
{
    JitterBuffer buffer;
    run(buffer, "+1 +2 +3 t");
    buffer.reset();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_FALSE(buffer.playing());
    EXPECT_EQ(run(buffer, "+1 t +2 +3 t"), "- 1");
}

} // namespace jitter_buffer_test
} // namespace rz
