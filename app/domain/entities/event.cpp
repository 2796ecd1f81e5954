/*
 * Reads an event from backend JSON and hashes it. Each field is read by its snake-case key. The
 * counters and Tolven amounts pass 0 as their fallback, the status falls back to "upcoming" and
 * both flags to false, as the struct's own initialisers do.
 */
#include "domain/entities/event.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

#include <nlohmann/json.hpp>

namespace moxil {

Event Event::fromJson(const nlohmann::json &json)
{
    using namespace jsonread;
    Event e;
    // The id, point, creator and participant cap pass no fallback, unlike the counters below that
    // pass 0.
    e.id = truncated(json, "id");
    e.title = text(json, "title", QString());
    e.description = text(json, "description", QString());
    e.pointId = truncated(json, "point_id");
    e.creatorId = truncated(json, "creator_id");
    e.rewardPerParticipant = truncated(json, "reward_per_participant", 0);
    e.maxParticipants = truncated(json, "max_participants");
    e.bankBalance = truncated(json, "bank_balance", 0);
    e.participantsCount = truncated(json, "participants_count", 0);
    e.participants = textList(json, "participants");
    e.createdAt = parseDateTime(member(json, "created_at"));
    e.startsAt = parseDateTime(member(json, "starts_at"));
    e.endsAt = parseDateTime(member(json, "ends_at"));
    e.status = text(json, "status", QStringLiteral("upcoming"));
    e.isChatMember = flag(json, "is_chat_member", false);
    e.hasParticipated = flag(json, "has_participated", false);
    return e;
}

size_t qHash(const Event &e, size_t seed) noexcept
{
    // Combines all sixteen fields that equality compares, so equal events hash alike.
    return valuehash::combine(seed, e.id, e.title, e.description, e.pointId, e.creatorId, e.rewardPerParticipant,
                              e.maxParticipants, e.bankBalance, e.participantsCount, e.participants, e.createdAt,
                              e.startsAt, e.endsAt, e.status, e.isChatMember, e.hasParticipated);
}

} // namespace moxil
