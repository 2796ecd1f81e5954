/*
 * Checks reading, writing, copyWith, equality and qHash for Wallet and WalletTransaction. Numbers
 * are truncated toward zero, and dates are read only from ISO text. An ISO date with a designator
 * keeps its UTC flag, unlike User, and a date without one reads as local. Wrong kinds and missing
 * required keys throw TypeError, bad date text throws FormatError and a user_id too large to fit
 * throws RangeError. Wallet dates are written back as millisecond numbers.
 */
#include "core/utils/errors.h"
#include "domain/entities/wallet.h"
#include "domain/entities/wallet_transaction.h"

#include <gtest/gtest.h>

using namespace moxil;
using nlohmann::json;
using nlohmann::ordered_json;

TEST(WalletEntity, ReadsNumbersTruncatedAndDateAsParsed)
{
    struct Case {
        json balance; // discarded: key missing
        std::int64_t expected;
    };
    // balance 12.7 reads as 12 and -3.9 as -3, so truncation is toward zero; a null or missing
    // balance reads as 0.
    const Case cases[] = {{12.7, 12}, {-3.9, -3}, {250, 250}, {nullptr, 0}, {json(json::value_t::discarded), 0}};
    for (const Case &c : cases) {
        // user_id 5.0 is accepted as 5 here, unlike the integer ids of User.
        json j = {{"user_id", 5.0}, {"updated_at", "2024-03-01T10:00:00.5Z"}};
        if (!c.balance.is_discarded())
            j["balance"] = c.balance;
        const Wallet w = Wallet::fromJson(j);
        EXPECT_EQ(w.balance, c.expected) << j.dump();
        EXPECT_EQ(w.userId, 5);
        EXPECT_EQ(w.updatedAt, DateTime::fromMillis(1709287200500LL, true)); // kept as UTC
    }
    // ISO text without a designator reads as a local value.
    EXPECT_FALSE(Wallet::fromJson({{"user_id", 1}, {"updated_at", "2024-03-01T10:00:00"}}).updatedAt.isUtc());
}

TEST(WalletEntity, RejectsBadInput)
{
    // A missing or text user_id, a text balance, a numeric updated_at and a missing updated_at all
    // throw TypeError; 1e30 throws RangeError.
    EXPECT_THROW(Wallet::fromJson({{"updated_at", "2024-03-01T10:00:00Z"}}), TypeError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", "5"}, {"updated_at", "2024-03-01T10:00:00Z"}}), TypeError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", 5}, {"balance", "10"}, {"updated_at", "2024-03-01T10:00:00Z"}}),
                 TypeError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", 5}, {"updated_at", 1709287200000}}), TypeError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", 5}}), TypeError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", 5}, {"updated_at", "soon"}}), FormatError);
    EXPECT_THROW(Wallet::fromJson({{"user_id", 1e30}, {"updated_at", "2024-03-01T10:00:00Z"}}), RangeError);
}

TEST(WalletEntity, WritesMillisecondsAndCopiesBalance)
{
    const Wallet w = Wallet::fromJson({{"user_id", 5}, {"balance", 40}, {"updated_at", "2024-03-01T10:00:00.5Z"}});
    // 10:00:00.5Z is written as 1709287200500 milliseconds.
    EXPECT_EQ(w.toJson(), ordered_json({{"user_id", 5}, {"balance", 40}, {"updated_at", 1709287200500LL}}));

    // copyWith replaces only the balance; copying back 40 restores equality and the same hash.
    const Wallet richer = w.copyWith(140);
    EXPECT_EQ(richer.balance, 140);
    EXPECT_EQ(richer.userId, w.userId);
    EXPECT_EQ(richer.updatedAt, w.updatedAt);
    EXPECT_NE(richer, w);
    EXPECT_EQ(richer.copyWith(40), w);
    EXPECT_EQ(qHash(richer.copyWith(40)), qHash(w));
    EXPECT_NE(qHash(richer), qHash(w));
    Wallet local = w;
    // toLocal keeps the instant but the local wallet must still compare unequal to the UTC one.
    local.updatedAt = w.updatedAt.toLocal();
    EXPECT_NE(local, w);
}

TEST(WalletTransactionEntity, Reads)
{
    const WalletTransaction t = WalletTransaction::fromJson({{"id", 9},
                                                            {"user_id", 5},
                                                            {"amount", -25.5},
                                                            {"type", "square_purchase"},
                                                            {"description", "Квадрат 55.755, 37.615"},
                                                            {"timestamp", "2024-03-01T10:00:00.123456+03:00"},
                                                            {"related_entity_id", 3.9}});
    EXPECT_EQ(t.id, 9);
    // -25.5 truncates toward zero to -25.
    EXPECT_EQ(t.amount, -25);
    EXPECT_EQ(t.type, QStringLiteral("square_purchase"));
    EXPECT_EQ(t.description, QStringLiteral("Квадрат 55.755, 37.615"));
    // The +03:00 offset moves the instant three hours back: 1709287200123456 minus 10800000000
    // microseconds gives 1709276400123456, held as UTC.
    EXPECT_EQ(t.timestamp, DateTime::fromMicros(1709276400123456LL, true));
    // 3.9 truncates to 3.
    EXPECT_EQ(t.relatedEntityId, 3);

    // A null type reads as an empty string, and a missing description and related_entity_id stay
    // empty.
    const WalletTransaction bare = WalletTransaction::fromJson(
        {{"id", 1}, {"user_id", 2}, {"amount", 3}, {"timestamp", "2024-03-01T10:00:00Z"}, {"type", nullptr}});
    EXPECT_TRUE(bare.type.isEmpty());
    EXPECT_TRUE(bare.description.isEmpty());
    EXPECT_FALSE(bare.relatedEntityId);
    EXPECT_NE(bare, t);
    WalletTransaction same = bare;
    EXPECT_EQ(same, bare);
    EXPECT_EQ(qHash(same), qHash(bare));
    // A relatedEntityId of 0 is a value, so it must differ from none in both equality and hash.
    same.relatedEntityId = 0;
    EXPECT_NE(same, bare);
    EXPECT_NE(qHash(same), qHash(bare));
}

TEST(WalletTransactionEntity, RejectsBadInput)
{
    const json valid = {{"id", 1}, {"user_id", 2}, {"amount", 3}, {"timestamp", "2024-03-01T10:00:00Z"}};
    ASSERT_NO_THROW(WalletTransaction::fromJson(valid));
    struct Case {
        const char *key;
        json value; // discarded: key missing
    };
    // A discarded value marks the key to be erased rather than replaced.
    const Case cases[] = {{"id", json(json::value_t::discarded)},
                          {"user_id", nullptr},
                          {"amount", "3"},
                          {"timestamp", 1709287200000},
                          {"timestamp", json(json::value_t::discarded)},
                          {"type", 4},
                          {"description", false},
                          {"related_entity_id", "7"}};
    for (const Case &c : cases) {
        json j = valid;
        if (c.value.is_discarded())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        // Every case throws TypeError, including a numeric timestamp, which this type does not
        // take as milliseconds.
        EXPECT_THROW(WalletTransaction::fromJson(j), TypeError) << j.dump();
    }
    json badDate = valid;
    // February 30 does not exist, so the text gives FormatError.
    badDate["timestamp"] = "2024-02-30T10:00:00Z";
    EXPECT_THROW(WalletTransaction::fromJson(badDate), FormatError);
}
