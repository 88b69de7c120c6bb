#include "calls/MissedCallNotices.h"

#include <QStringList>

#include <algorithm>

namespace rz {

void MissedCallNotices::add(Notice notice)
{
    const SteadyTime now = timers_.now();
    if (gathered_.empty())
        firstAt_ = now;
    gathered_.push_back(std::move(notice));
    // Each new one waits for the quiet again, but no notice waits for ever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(firstAt_ + longest - now);
    GuardedTimers::cancel(timer_);
    timer_ = timers_.after(std::clamp(left, std::chrono::milliseconds(0), quiet), [this] {
        // The quiet passed by the clock; a main thread that was busy meanwhile may still hold
        // further missed calls in its queue, which come first (each starts the quiet again).
        timer_ = timers_.after(std::chrono::milliseconds(0), [this] { tell(); });
    });
}

void MissedCallNotices::tell()
{
    timer_.reset();
    std::vector<Notice> gathered;
    gathered.swap(gathered_);
    if (!gathered.empty())
        show_(summary(gathered));
}

MissedCallNotices::Notice MissedCallNotices::summary(const std::vector<Notice>& gathered)
{
    if (gathered.size() == 1)
        return gathered.front();
    Notice notice;
    notice.title = QStringLiteral("%1 verpasste Anrufe").arg(gathered.size());
    const QString& first = gathered.front().number;
    const bool oneNumber = std::all_of(gathered.begin(), gathered.end(), [&](const Notice& n) { return n.number == first; });
    notice.number = oneNumber ? first : QString();
    QStringList callers;
    qsizetype others = 0;
    for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) {
        if (callers.contains(it->caller))
            continue;
        if (callers.size() < 3)
            callers.append(it->caller);
        else
            ++others;
    }
    notice.caller = callers.join(QStringLiteral(", "));
    notice.body = notice.caller;
    if (others == 1)
        notice.body += QStringLiteral(" und ein weiterer Anrufer");
    else if (others > 1)
        notice.body += QStringLiteral(" und %1 weitere Anrufer").arg(others);
    return notice;
}

} // namespace rz
