/*
 * Builds the messages of the three sign-in and refresh refusals. Each passes MoxilError a text
 * that starts with its class name. The lock refusal also keeps its time and renders it in the
 * message through formatTime.
 */
#include "data/datasources/remote/auth_exceptions.h"

#include <QDateTime>

namespace moxil {

InvalidCredentialsException::InvalidCredentialsException()
    : MoxilError(QStringLiteral("InvalidCredentialsException: invalid email or password"))
{
}

// formatTime is static, so it can render `lockedUntil` inside the base initializer, before
// m_lockedUntil is set.
AccountLockedException::AccountLockedException(DateTime lockedUntil)
    : MoxilError(QStringLiteral("AccountLockedException: locked until ") + formatTime(lockedUntil)),
      m_lockedUntil(lockedUntil)
{
}

QString AccountLockedException::formatTime(const DateTime &time)
{
    // Rebuilding the QDateTime in UTC or local time, as `time` is, makes the printed fields match
    // that zone; for example, a UTC instant of 0 ms prints "1970-01-01 00:00:00.000Z".
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(time.toMillis(), time.isUtc() ? Qt::UTC : Qt::LocalTime);
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Only a UTC time gets the "Z", so a local time prints with no zone mark.
    if (time.isUtc())
        text += QLatin1Char('Z');
    return text;
}

TokenRevokedException::TokenRevokedException()
    : MoxilError(QStringLiteral("TokenRevokedException: all sessions have been revoked"))
{
}

} // namespace moxil
