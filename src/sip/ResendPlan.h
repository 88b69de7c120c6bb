#pragma once

#include "platform/engine/SerialQueue.h"

#include <chrono>

namespace rz {

// How often a message goes out over UDP until its answer shows it arrived, and when waiting
// for that answer ends. A client transaction follows one for its request, a server
// transaction for its final answer; the Parts' counts and RFC 3261's timers are the named
// plans below.
struct ResendPlan {
    // The first resend comes `first` after the message; each later interval doubles up to
    // `longest` (equal to `first`: a constant pace). Zero: the message goes out once.
    Duration first{};
    Duration longest{};
    // Sends in all, the first included; 0: no limit but the give-up.
    int sends = 0;
    // Resends go on after a provisional answer, at `longest` (RFC 3261 17.1.2.2); otherwise
    // any answer ends them.
    bool throughProvisional = false;
    // No final answer (no ACK, for an answer) this long after the first send: the owner hears
    // it and the waiting ends. Zero: never.
    Duration giveUp{};
    // The give-up counts only while not even a provisional answer came.
    bool giveUpOnlyInSilence = false;
    // No final answer this long after the first send: the owner hears it, and the waiting
    // goes on. Zero: never.
    Duration notice{};
    // Challenges (401, 407) answered with credentials in a row, each as a fresh request.
    int digestRetries = 0;

    // RFC 3261 Timer E and F for every request but INVITE: 0.5 s doubling to 4 s, until 32 s.
    static ResendPlan nonInvite(int digestRetries)
    {
        using namespace std::chrono_literals;
        return {.first = 500ms, .longest = 4s, .throughProvisional = true, .giveUp = 32s, .digestRetries = digestRetries};
    }
    // Up to two challenges in a row are answered, so a stale nonce costs no registration;
    // the user hears after 6 s when nothing final came while the request still goes out.
    static ResendPlan registerRequest()
    {
        using namespace std::chrono_literals;
        ResendPlan plan = nonInvite(2);
        plan.notice = 6s;
        return plan;
    }
    static ResendPlan bye() { return nonInvite(1); }
    static ResendPlan refer() { return nonInvite(1); }
    static ResendPlan cancel() { return nonInvite(0); }
    // Our INVITE goes out once; the call ends when nothing at all came back within 8 s.
    static ResendPlan invite()
    {
        using namespace std::chrono_literals;
        return {.giveUp = 8s, .giveUpOnlyInSilence = true, .digestRetries = 2};
    }
    // Our re-INVITE: every 0.5 s, seven times at most, until anything comes back; the peer
    // has 10 s for its final answer.
    static ResendPlan reinvite()
    {
        using namespace std::chrono_literals;
        return {.first = 500ms, .longest = 500ms, .sends = 7, .giveUp = 10s, .digestRetries = 2};
    }
    // Our 200 OK to an INVITE or re-INVITE: every 0.5 s until the ACK, nine times at most.
    static ResendPlan answer()
    {
        using namespace std::chrono_literals;
        return {.first = 500ms, .longest = 500ms, .sends = 9};
    }
    // RFC 3261 Timer G and H for a final refusal of an INVITE: 0.5 s doubling to 4 s until
    // the ACK, for 32 s at most.
    static ResendPlan refusal()
    {
        using namespace std::chrono_literals;
        return {.first = 500ms, .longest = 4s, .giveUp = 32s};
    }
};

} // namespace rz
