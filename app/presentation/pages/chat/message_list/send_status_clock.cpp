/*
 * Tracks, for each message, the status last seen and when it began, and answers which mark to
 * paint and when the next clock will appear.
 */
#include "presentation/pages/chat/message_list/send_status_clock.h"

namespace moxil {

void SendStatusClock::observe(const QString &messageId, MessageStatus status, std::int64_t nowMs)
{
    auto it = m_entries.find(messageId);
    // The same status again keeps its start; a new id or a changed status restarts the wait.
    if (it != m_entries.end() && it->status == status)
        return;
    m_entries.insert(messageId, { status, nowMs });
}

void SendStatusClock::forget(const QString &messageId)
{
    m_entries.remove(messageId);
}

SendStatusMark SendStatusClock::mark(const QString &messageId, std::int64_t nowMs) const
{
    const auto it = m_entries.constFind(messageId);
    if (it == m_entries.cend())
        return SendStatusMark::none;
    if (it->status == MessageStatus::failed)
        return SendStatusMark::failed;
    // Example: sending seen at 1000 gives none at 1400 and the clock from 1500 on.
    if (it->status == MessageStatus::sending && nowMs - it->since >= delayMs)
        return SendStatusMark::clock;
    return SendStatusMark::none;
}

std::optional<std::int64_t> SendStatusClock::nextChangeAt(std::int64_t nowMs) const
{
    std::optional<std::int64_t> next;
    for (const Entry &entry : m_entries) {
        if (entry.status != MessageStatus::sending)
            continue;
        const std::int64_t at = entry.since + delayMs;
        // Clocks already showing (at <= now) are skipped, so the result is strictly in the future.
        if (at > nowMs && (!next || at < *next))
            next = at;
    }
    return next;
}

} // namespace moxil
