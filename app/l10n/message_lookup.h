#pragma once

// One language's catalogue: message key -> compiled message, filled once from that language's translation
// source (":/l10n/messages_<code>.json") and never changed afterwards.

#include "l10n/message_format.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace moxil::l10n {

class MessageLookup {
public:
    MessageLookup(QString localeName, QHash<QString, CompiledMessage> messages);

    // Builds a catalogue from a translation source. Entries that are not texts or not valid MessageFormat
    // are left out (their keys then show the built-in default) and described in `problems`; a source that
    // is not a JSON object gives an empty catalogue.
    static std::unique_ptr<MessageLookup> fromSource(const QString &localeName, const QByteArray &json,
                                                     QStringList *problems = nullptr);

    const QString &localeName() const { return m_localeName; }
    const CompiledMessage *find(const QString &key) const;
    qsizetype size() const { return m_messages.size(); }
    QStringList keys() const { return m_messages.keys(); }

private:
    QString m_localeName;
    QHash<QString, CompiledMessage> m_messages;
};

} // namespace moxil::l10n
