#pragma once

// Reading the translation sources of app/l10n straight from the source tree, and formatting one of their
// messages the way the application does, for the per-language tests.

#include "l10n/message_format.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace moxil::l10n::test {

inline std::filesystem::path sourcesDir()
{
    if (const char *dir = std::getenv("MOXIL_L10N_SOURCE_DIR"))
        return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "app" / "l10n";
}

// The raw source text of `key` in messages_<code>.json.
inline QString sourceText(const QString &code, const QString &key)
{
    const auto path = sourcesDir() / ("messages_" + code.toStdString() + ".json");
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.string());
    const QJsonObject messages = QJsonDocument::fromJson(file.readAll()).object();
    if (!messages.contains(key))
        throw std::runtime_error("no key " + key.toStdString() + " in " + path.string());
    return messages.value(key).toString();
}

// The text the user sees for `key` with `args` under the language `code`.
inline QString formatted(const QString &code, const QString &key, const QVariantList &args = {})
{
    QString error;
    const auto message = CompiledMessage::compile(sourceText(code, key), &error);
    if (!message)
        throw std::runtime_error(key.toStdString() + ": " + error.toStdString());
    return message->format(args, code);
}

} // namespace moxil::l10n::test
