/*
 * Each call opens a fresh QSettings for organisation and application "Moxil" and reads or writes
 * one key through it.
 */
#include "platform/preferences.h"

#include <QSettings>

namespace moxil {

namespace {
QSettings settings()
{
    return QSettings(QStringLiteral("Moxil"), QStringLiteral("Moxil"));
}
} // namespace

std::optional<QString> Preferences::getString(const QString &key)
{
    const QVariant value = settings().value(key);
    // A key never set gives nothing; a stored empty string comes back as an empty string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void Preferences::setString(const QString &key, const QString &value)
{
    settings().setValue(key, value);
}

std::optional<qint64> Preferences::getInt(const QString &key)
{
    const QVariant value = settings().value(key);
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // A missing key, or a value that does not convert to a 64-bit integer such as "abc", gives
    // nothing.
    if (!value.isValid() || !ok)
        return std::nullopt;
    return n;
}

void Preferences::setInt(const QString &key, qint64 value)
{
    settings().setValue(key, value);
}

void Preferences::remove(const QString &key)
{
    settings().remove(key);
}

} // namespace moxil
