#pragma once

// When an own message's send status shows what: a failed message shows its red mark at once; a message
// still sending shows the grey clock only once it has been sending for 500 ms, so a quick send never
// flashes it. Any change of status starts the wait over. Time is given by the caller (monotonic ms).

#include "domain/entities/message.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace moxil {

enum class SendStatusMark { none, clock, failed };

class SendStatusClock {
public:
    static constexpr std::int64_t delayMs = 500;

    // Records the status a message has at `nowMs`; the same status again keeps its start.
    void observe(const QString &messageId, MessageStatus status, std::int64_t nowMs);
    void forget(const QString &messageId);
    void clear() { m_entries.clear(); }

    SendStatusMark mark(const QString &messageId, std::int64_t nowMs) const;
    // The earliest moment after `nowMs` at which some clock appears; none when no clock is waiting.
    std::optional<std::int64_t> nextChangeAt(std::int64_t nowMs) const;

private:
    struct Entry {
        MessageStatus status;
        std::int64_t since;
    };
    QHash<QString, Entry> m_entries;
};

} // namespace moxil
