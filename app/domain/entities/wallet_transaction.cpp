/*
 * Reads one wallet movement from JSON and hashes it over the same fields that its equality
 * compares. Reading is the only conversion; fields read without a default are required.
 */
#include "domain/entities/wallet_transaction.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

WalletTransaction WalletTransaction::fromJson(const Json &json)
{
    WalletTransaction transaction;
    transaction.id = truncated(json, "id");
    transaction.userId = truncated(json, "user_id");
    transaction.amount = truncated(json, "amount");
    // Type and description default to empty text. The timestamp below has no default and throws
    // when it is absent or not ISO-8601.
    transaction.type = text(json, "type", QString());
    transaction.description = text(json, "description", QString());
    transaction.timestamp = parseIsoOrThrow(text(json, "timestamp"));
    // Null or missing means no related entity.
    transaction.relatedEntityId = optionalTruncated(json, "related_entity_id");
    return transaction;
}

size_t qHash(const WalletTransaction &t, size_t seed)
{
    return valuehash::combine(seed, t.id, t.userId, t.amount, t.type, t.description, t.timestamp, t.relatedEntityId);
}

} // namespace moxil
