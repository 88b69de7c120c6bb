#pragma once

#include "platform/engine/Random.h"
#include "sip/SIPLogEntry.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// The SIP log panel's messages: the newest 300, oldest first, with credentials masked. The
// SIP queue adds to it; any thread reads or replaces it, under its own lock, which is held
// only for a copy in or out.
class SIPLog {
public:
    static constexpr std::size_t capacity = 300;

    explicit SIPLog(std::shared_ptr<RandomSource> random) : random_(std::move(random)) {}

    // SIP queue only: the entry's id is drawn from the client's random source.
    void add(std::string_view text, std::string summary, bool outgoing);
    std::vector<SIPLogEntry> entries() const;
    // The log panel clears the log by setting an empty list.
    void setEntries(std::vector<SIPLogEntry> entries);

    // What the log shows for a message we send: "200 OK · BYE" for a response (the method as
    // its CSeq line has it), the method for a request.
    static std::string sentSummary(std::string_view text);

private:
    void trim();

    const std::shared_ptr<RandomSource> random_;
    mutable std::mutex lock_;
    std::vector<SIPLogEntry> entries_;
};

} // namespace rz
