#pragma once

// The preferences key-value store ("cached_user", "app_locale", ...): QSettings with organisation and
// application "Moxil". QSettings answers at once, so these calls are synchronous.

#include <QString>

#include <optional>

namespace moxil {

class Preferences {
public:
    static std::optional<QString> getString(const QString &key);
    static void setString(const QString &key, const QString &value);
    static std::optional<qint64> getInt(const QString &key);
    static void setInt(const QString &key, qint64 value);
    static void remove(const QString &key);
};

} // namespace moxil
