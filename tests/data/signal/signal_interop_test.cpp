// Decryption of messages sent by an independent implementation of the Signal protocol: the npm package
// "libsignal" under Node.js (interop/sender.js) builds its session from a pre-key bundle of this store.

#include "data/datasources/signal/signal_protocol_error.h"
#include "signal_test_support.h"

#include <QStringList>

namespace moxil::test {
namespace {

constexpr qint64 senderUserId = 15;
constexpr int senderDeviceId = 3;

struct Sent {
    int type;
    QString body;
};

class InteropTest : public SignalTest {
protected:
    void SetUp() override
    {
        SignalTest::SetUp();
        m_service = awaitTask(SignalService::instance());
    }

    // Sends `messages` from a fresh sender to a bundle of this store and returns them in sending order.
    std::vector<Sent> send(const nlohmann::json &bundle, const nlohmann::json &messages,
        std::optional<int> acknowledgedAfter = std::nullopt)
    {
        nlohmann::json plan = { { "bundle", bundle }, { "messages", messages } };
        if (acknowledgedAfter)
            plan["acknowledgedAfter"] = *acknowledgedAfter;
        const auto output = runSender(plan);
        m_senderIdentity
            = QByteArray::fromBase64(QByteArray::fromStdString(output.at("identityKey").get<std::string>()));
        std::vector<Sent> sent;
        for (const auto &m : output.at("messages"))
            sent.push_back({ m.at("type").get<int>(), QString::fromStdString(m.at("body").get<std::string>()) });
        return sent;
    }

    QString decrypt(const Sent &message, qint64 userId = senderUserId, int deviceId = senderDeviceId)
    {
        return awaitTask(m_service->decryptEnvelope(message.type, message.body, deviceId, userId));
    }

    SignalProtocolError decryptFailure(int type, const QString &body)
    {
        return awaitFailure<SignalProtocolError>(m_service->decryptEnvelope(type, body, senderDeviceId, senderUserId));
    }

    static nlohmann::json texts(const QStringList &list)
    {
        nlohmann::json messages = nlohmann::json::array();
        for (const auto &text : list)
            messages.push_back({ { "text", text.toStdString() } });
        return messages;
    }

    std::shared_ptr<SignalService> m_service;
    QByteArray m_senderIdentity;
};

TEST_F(InteropTest, PreKeyMessageThenOrdinaryMessagesInAndOutOfOrder)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 31);
    const QStringList sentTexts = {
        QStringLiteral("Привет! 👋 first, as a pre-key message"),
        QStringLiteral("second, still a pre-key message"),
        QStringLiteral("third"),
        QString(),
        QStringLiteral("fifth: ") + QString(3000, QLatin1Char('x')),
        QStringLiteral("sixth"),
        QStringLiteral("seventh, after a gap"),
    };
    // The sender has heard back after two messages: the rest are ordinary messages.
    const auto sent = send(bundle, texts(sentTexts), 2);
    ASSERT_EQ(sent.size(), size_t(sentTexts.size()));
    EXPECT_EQ(sent[0].type, 3);
    EXPECT_EQ(sent[1].type, 3);
    for (size_t i = 2; i < sent.size(); ++i)
        EXPECT_NE(sent[i].type, 3) << i;

    // Delivery order: the first pre-key message, then the ordinary ones shuffled, the second pre-key
    // message late.
    for (const size_t i : { 0, 5, 2, 1, 6, 3, 4 })
        EXPECT_EQ(decrypt(sent[i]), sentTexts[int(i)]) << i;

    const auto store = m_service->store();
    EXPECT_TRUE(awaitTask(store->containsSession({ QStringLiteral("15"), senderDeviceId })));
    // The one-time pre-key is used up; the sender's identity is now the trusted one for its address.
    EXPECT_EQ(
        awaitFailure<SignalProtocolError>(store->loadPreKey(31)).message(), QStringLiteral("No prekey with id 31"));
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT address, hex(identity_key) FROM trusted_identities")),
        QStringList { QStringLiteral("15:3|") + QString::fromLatin1(m_senderIdentity.toHex().toUpper()) });
}

TEST_F(InteropTest, SessionSurvivesANewInstanceOverTheSameFile)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 32);
    const auto sent = send(bundle, texts({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }), 1);
    EXPECT_EQ(decrypt(sent[0]), QStringLiteral("one"));

    // As in a new process: the store is opened again from the file and the keyring.
    SignalService::_dropInstance();
    m_service.reset();
    m_service = awaitTask(SignalService::instance());
    EXPECT_EQ(decrypt(sent[2]), QStringLiteral("three"));
    EXPECT_EQ(decrypt(sent[1]), QStringLiteral("two"));
}

TEST_F(InteropTest, ReplayedMessagesAreRefused)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 33);
    const auto sent = send(bundle, texts({ QStringLiteral("pre-key"), QStringLiteral("ordinary") }), 1);
    ASSERT_EQ(decrypt(sent[0]), QStringLiteral("pre-key"));
    ASSERT_EQ(decrypt(sent[1]), QStringLiteral("ordinary"));

    for (const auto &message : sent) {
        const auto error = decryptFailure(message.type, message.body);
        EXPECT_EQ(error.code(), SG_ERR_DUPLICATE_MESSAGE) << error.what();
    }
}

TEST_F(InteropTest, TamperedMessagesFailAndLeaveTheSessionUsable)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 34);
    const auto sent
        = send(bundle, texts({ QStringLiteral("pre-key"), QStringLiteral("target"), QStringLiteral("after") }), 1);
    ASSERT_EQ(decrypt(sent[0]), QStringLiteral("pre-key"));

    const QByteArray original = QByteArray::fromBase64(sent[1].body.toLatin1());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    auto flipped = [&](qsizetype at) {
        QByteArray bytes = original;
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    const Case cases[] = {
        { "flipped byte in the ciphertext", flipped(original.size() - 12) },
        { "flipped byte in the MAC", flipped(original.size() - 1) },
        { "truncated", original.left(original.size() - 9) },
        { "wrong version",
            [&] {
                QByteArray bytes = original;
                bytes[0] = char(0x22);
                return bytes;
            }() },
        { "empty", QByteArray() },
        { "garbage", QByteArray("not a signal message at all") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = decryptFailure(sent[1].type, QString::fromLatin1(c.bytes.toBase64()));
        EXPECT_LT(error.code(), 0);
        EXPECT_FALSE(error.message().isEmpty());
    }
    // A pre-key message that is not one, and bad Base64.
    EXPECT_EQ(decryptFailure(3, sent[1].body).code(), SG_ERR_INVALID_PROTO_BUF);
    EXPECT_EQ(decryptFailure(1, QStringLiteral("@@not base64@@")).message(),
        QStringLiteral("Ciphertext is not valid Base64"));

    // None of it touched the session: the genuine messages still decrypt.
    EXPECT_EQ(decrypt(sent[2]), QStringLiteral("after"));
    EXPECT_EQ(decrypt(sent[1]), QStringLiteral("target"));
}

TEST_F(InteropTest, KeptPlaintextIsCommittedWithTheSessionAndOutlivesTheInstance)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 36);
    const nlohmann::json messages = { { { "text", "kept" } }, { { "hex", "48c328ff" } }, { { "text", "no id" } } };
    const auto sent = send(bundle, messages, 1);
    const QByteArray fields = R"({"id":"m1","chat_id":"40"})";

    const PendingPlaintext kept
        = awaitTask(m_service->decryptAndKeep(sent[0].type, sent[0].body, senderDeviceId, senderUserId, 81, fields));
    EXPECT_EQ(kept.plaintext, QStringLiteral("kept"));
    EXPECT_EQ(kept.envelopeId, 81);
    EXPECT_FALSE(kept.stored);

    // A failed decryption keeps nothing; a replay fails as a duplicate and keeps nothing either.
    EXPECT_THROW(awaitTask(m_service->decryptAndKeep(sent[1].type, sent[1].body, senderDeviceId, senderUserId, 82, {})),
        SignalProtocolError);
    const auto replay = awaitFailure<SignalProtocolError>(
        m_service->decryptAndKeep(sent[0].type, sent[0].body, senderDeviceId, senderUserId, 83, fields));
    EXPECT_EQ(replay.code(), SG_ERR_DUPLICATE_MESSAGE);
    awaitTask(m_service->decryptAndKeep(sent[2].type, sent[2].body, senderDeviceId, senderUserId, std::nullopt, "{}"));
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT envelope_id, message, plaintext, stored FROM pending_plaintexts")),
        (QStringList { QStringLiteral(R"(81|{"id":"m1","chat_id":"40"}|kept|0)"), QStringLiteral("|{}|no id|0") }));

    // As in a new process: the rows are read back from the file.
    SignalService::_dropInstance();
    m_service.reset();
    m_service = awaitTask(SignalService::instance());
    auto store = m_service->store();
    const auto found = awaitTask(store->pendingPlaintext(81));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->rowId, kept.rowId);
    EXPECT_EQ(found->message, fields);
    EXPECT_FALSE(awaitTask(store->pendingPlaintext(83)));

    awaitTask(store->markPlaintextStored(kept.rowId));
    const auto rows = awaitTask(store->pendingPlaintexts());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].stored);
    EXPECT_TRUE(rows[0].plaintext.isEmpty()); // once stored, the store no longer holds the text
    EXPECT_FALSE(rows[1].envelopeId);
    awaitTask(store->removePendingPlaintext(rows[1].rowId));
    EXPECT_EQ(queryTexts(QStringLiteral("SELECT envelope_id, stored FROM pending_plaintexts")),
        QStringList { QStringLiteral("81|1") });
}

TEST_F(InteropTest, PlaintextThatIsNotUtf8FailsWithoutUsingUpTheMessage)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 35);
    const nlohmann::json messages = { { { "text", "hello" } }, { { "hex", "48c328ff" } } };
    const auto sent = send(bundle, messages, 1);
    ASSERT_EQ(decrypt(sent[0]), QStringLiteral("hello"));

    // Failing twice with the same error (not "duplicate") shows the failed attempt was rolled back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto error = decryptFailure(sent[1].type, sent[1].body);
        EXPECT_EQ(error.message(), QStringLiteral("Decrypted message is not valid UTF-8"));
    }
}

TEST_F(InteropTest, PreKeyMessagesNamingKeysThisStoreLacksFail)
{
    const auto store = m_service->store();
    struct Case {
        const char *name;
        uint32_t signedId;
        bool placeSigned;
        uint32_t preKeyId;
        bool placePreKey;
        QString expected;
    };
    const Case cases[] = {
        { "unknown one-time pre-key", 2, true, 40, false, QStringLiteral("No prekey with id 40") },
        { "unknown signed pre-key", 7, false, 41, true, QStringLiteral("No signed prekey 7") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bundle = makeBundle(*store, c.signedId, c.preKeyId, c.placeSigned, c.placePreKey);
        const auto sent = send(bundle, texts({ QStringLiteral("hi") }));
        const auto error = decryptFailure(sent[0].type, sent[0].body);
        EXPECT_EQ(error.code(), SG_ERR_INVALID_KEY_ID);
        EXPECT_EQ(error.message(), c.expected);
        // Nothing was written for the failed message.
        EXPECT_FALSE(awaitTask(store->containsSession({ QStringLiteral("15"), senderDeviceId })));
        EXPECT_TRUE(queryTexts(QStringLiteral("SELECT address FROM trusted_identities")).isEmpty());
    }
}

TEST_F(InteropTest, UntrustedIdentityAndMissingSessionFail)
{
    const auto store = m_service->store();
    // Another key is already trusted for this sender's address.
    awaitTask(store->saveIdentity({ QStringLiteral("15"), senderDeviceId }, newPublicKey()));
    const auto bundle = makeBundle(*store, 1, 36);
    const auto sent = send(bundle, texts({ QStringLiteral("pre-key"), QStringLiteral("ordinary") }), 1);

    auto error = decryptFailure(sent[0].type, sent[0].body);
    EXPECT_EQ(error.code(), SG_ERR_UNTRUSTED_IDENTITY) << error.what();
    // The pre-key was not consumed by the refused message.
    EXPECT_TRUE(awaitTask(store->loadPreKey(36)));

    error = decryptFailure(sent[1].type, sent[1].body);
    EXPECT_EQ(error.code(), SG_ERR_NO_SESSION) << error.what();

    // The same messages from another sender address have no trusted key yet, and decrypt.
    EXPECT_EQ(decrypt(sent[0], 16), QStringLiteral("pre-key"));
    EXPECT_EQ(decrypt(sent[1], 16), QStringLiteral("ordinary"));
}

TEST_F(InteropTest, ConcurrentEnvelopesOfOneSessionAllDecrypt)
{
    const auto bundle = makeBundle(*m_service->store(), 1, 37);
    QStringList sentTexts;
    for (int i = 0; i < 20; ++i)
        sentTexts << QStringLiteral("message %1").arg(i);
    const auto sent = send(bundle, texts(sentTexts), 1);
    ASSERT_EQ(decrypt(sent[0]), sentTexts[0]);

    // All started before any finishes: they take turns on the worker instead of racing on the record.
    std::vector<QCoro::Task<QString>> tasks;
    for (size_t i = sent.size() - 1; i >= 1; --i)
        tasks.push_back(m_service->decryptEnvelope(sent[i].type, sent[i].body, senderDeviceId, senderUserId));
    QStringList decrypted;
    for (auto &task : tasks)
        decrypted.prepend(awaitTask(std::move(task)));
    EXPECT_EQ(decrypted, sentTexts.mid(1));
}

} // namespace
} // namespace moxil::test
