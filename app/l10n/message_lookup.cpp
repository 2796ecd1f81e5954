/*
 * Builds and queries one language's catalogue. fromSource parses the JSON with exceptions turned
 * off and compiles each string entry through CompiledMessage::compile, keeping only the entries
 * that compile. find then answers keys from the resulting hash.
 */
#include "l10n/message_lookup.h"

#include <nlohmann/json.hpp>

namespace moxil::l10n {

MessageLookup::MessageLookup(QString localeName, QHash<QString, CompiledMessage> messages)
    : m_localeName(std::move(localeName)), m_messages(std::move(messages))
{
}

std::unique_ptr<MessageLookup> MessageLookup::fromSource(const QString &localeName, const QByteArray &json,
                                                         QStringList *problems)
{
    QHash<QString, CompiledMessage> messages;
    // With allow_exceptions false, a malformed source yields a discarded value instead of
    // throwing, so it takes the not-an-object path below.
    const nlohmann::json document = nlohmann::json::parse(json.constData(), json.constData() + json.size(),
                                                          nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        if (problems)
            problems->append(QStringLiteral("the source is not a JSON object"));
        return std::make_unique<MessageLookup>(localeName, std::move(messages));
    }
    messages.reserve(qsizetype(document.size()));
    for (const auto &[key, value] : document.items()) {
        const QString name = QString::fromStdString(key);
        if (!value.is_string()) {
            if (problems)
                problems->append(QStringLiteral("%1: not a text").arg(name));
            continue;
        }
        QString error;
        // The error text is read only when compile fails; such an entry is reported as "key:
        // error" and left out.
        auto message = CompiledMessage::compile(QString::fromStdString(value.get<std::string>()), &error);
        if (!message) {
            if (problems)
                problems->append(QStringLiteral("%1: %2").arg(name, error));
            continue;
        }
        messages.insert(name, std::move(*message));
    }
    return std::make_unique<MessageLookup>(localeName, std::move(messages));
}

const CompiledMessage *MessageLookup::find(const QString &key) const
{
    const auto it = m_messages.constFind(key);
    // The pointer points into m_messages and stays valid, because nothing changes the hash after
    // construction.
    return it == m_messages.constEnd() ? nullptr : &*it;
}

} // namespace moxil::l10n
