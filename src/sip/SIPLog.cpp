/*
 * Keeps a bounded, mutex-guarded list of SIP messages. A new entry is built in full, with masked
 * text, id and time, before the lock is taken; it is then appended and the list cut to capacity
 * under that lock. Readers get a copy and a replacement list goes through the same cut, so the
 * limit holds whenever the lock is free. The summary for sent text comes from its argument alone.
 */
#include "sip/SIPLog.h"

#include "sip/SIPMessage.h"
#include "sip/SIPText.h"

namespace rz {

namespace {

std::string uuidString(RandomSource& random)
{
    std::uint8_t bytes[16];
    random.fill(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the digit groups 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

void SIPLog::add(std::string_view text, std::string summary, bool outgoing)
{
    SIPLogEntry entry{uuidString(*random_), std::chrono::system_clock::now(), outgoing, std::move(summary), SIPMessage::sanitizedForLog(text)};
    std::lock_guard guard(lock_);
    entries_.push_back(std::move(entry));
    trim();
}

std::vector<SIPLogEntry> SIPLog::entries() const
{
    std::lock_guard guard(lock_);
    return entries_;
}

void SIPLog::setEntries(std::vector<SIPLogEntry> entries)
{
    std::lock_guard guard(lock_);
    entries_ = std::move(entries);
    trim();
}

// The caller must hold lock_: std::mutex is not recursive, so locking here again would hang. The
// oldest go first: of 301 entries the front one is erased.
void SIPLog::trim()
{
    if (entries_.size() > capacity)
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(capacity));
}

std::string SIPLog::sentSummary(std::string_view text)
{
    const std::size_t lineEnd = text.find("\r\n");
    const std::string_view first = text.substr(0, lineEnd);
    if (first.starts_with("SIP/2.0")) {
        std::string method;
        std::size_t position = 0;
        while (position < text.size()) {
            const std::size_t end = text.find("\r\n", position);
            const std::string_view line = text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
            if (SIPText::startsWithNoCase(line, "cseq:")) {
                // "CSeq: 2 BYE" ends in the piece "BYE".
                const auto pieces = SIPText::split(line, ' ');
                if (!pieces.empty())
                    method = std::string(pieces.back());
                break;
            }
            if (end == std::string_view::npos)
                break;
            position = end + 2;
        }
        // "SIP/2.0 " is 8 characters long, so "SIP/2.0 200 OK" leaves "200 OK".
        return std::string(first.size() > 8 ? first.substr(8) : std::string_view()) + " \u00B7 " + method;
    }
    const auto pieces = SIPText::split(first, ' ');
    return pieces.empty() ? std::string() : std::string(pieces.front());
}

} // namespace rz
