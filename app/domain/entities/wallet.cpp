/*
 * Builds, copies and serializes the Wallet. fromJson takes "updated_at" as ISO text, while toJson
 * writes it through dateToJson as epoch milliseconds. The written form therefore does not read
 * back through fromJson.
 */
#include "domain/entities/wallet.h"

#include "core/utils/data_converters.h"
#include "core/utils/json_read.h"
#include "domain/entities/value_hash.h"

namespace moxil {

using namespace jsonread;

Wallet Wallet::copyWith(std::int64_t newBalance) const
{
    Wallet copy = *this;
    copy.balance = newBalance;
    return copy;
}

Wallet Wallet::fromJson(const Json &json)
{
    Wallet wallet;
    wallet.userId = truncated(json, "user_id");
    wallet.balance = truncated(json, "balance", 0);
    // A missing or unparsable timestamp throws instead of leaving a default date.
    wallet.updatedAt = parseIsoOrThrow(text(json, "updated_at"));
    return wallet;
}

nlohmann::ordered_json Wallet::toJson() const
{
    return nlohmann::ordered_json{
        {"user_id", userId}, {"balance", balance}, {"updated_at", dateToJson(updatedAt)}};
}

size_t qHash(const Wallet &w, size_t seed)
{
    return valuehash::combine(seed, w.userId, w.balance, w.updatedAt);
}

} // namespace moxil
