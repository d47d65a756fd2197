/*
 * Keeps a list of repeating timers in step with the periods asked for, reports which are due and
 * tells when to wake next. An index from take_due is a position in the periods last given to sync.
 */
#include "darv/ui/subscription.h"

#include <algorithm>

namespace darv::ui {

void TimerSet::sync(const std::vector<Duration>& periods, Instant now) {
    std::vector<Timer> kept;
    std::vector<bool> used(m_timers.size(), false);
    for (Duration p : periods) {
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) {
            // Each old timer serves one entry, so two equal periods keep two separate deadlines.
            return t.period == p && !used[std::size_t(&t - m_timers.data())];
        });
        if (it != m_timers.end()) {
            used[std::size_t(it - m_timers.begin())] = true;
            kept.push_back(*it);
        } else {
            kept.push_back(Timer{p, now + std::max(p, Duration(1))});
        }
    }
    m_timers = std::move(kept);
}

std::vector<std::size_t> TimerSet::take_due(Instant now) {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        Timer& t = m_timers[i];
        if (t.next > now)
            continue;
        due.push_back(i);
        // A period below one tick counts as one, which keeps the division defined. Missed ticks
        // collapse into one report: with period 10, next 100 and now 125, missed is 2 and next
        // becomes 130.
        Duration p = std::max(t.period, Duration(1));
        auto missed = (now - t.next) / p;
        t.next += p * (missed + 1);
    }
    return due;
}

std::optional<Instant> TimerSet::next_deadline() const {
    std::optional<Instant> next;
    for (const Timer& t : m_timers)
        if (!next || t.next < *next)
            next = t.next;
    return next;
}

} // namespace darv::ui
