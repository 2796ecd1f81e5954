/*
 * Runs the probe on the same QSettings store Preferences uses, turning any status other than
 * NoError into a StateError.
 */
#include "platform/preferences_check.h"

#include "core/utils/errors.h"

#include <QSettings>
#include <QUuid>

namespace moxil {

namespace {

void throwOnFailure(const QSettings &settings, const char *step)
{
    const QSettings::Status status = settings.status();
    if (status == QSettings::NoError)
        return;
    // Any status other than AccessError is reported as a format problem.
    const char *problem = status == QSettings::AccessError ? "cannot be accessed" : "is not in a readable format";
    throw StateError(QStringLiteral("The settings file %1 %2 (%3).")
                         .arg(settings.fileName(), QString::fromLatin1(problem), QString::fromLatin1(step)));
}

} // namespace

void checkPreferencesStore()
{
    QSettings settings(QStringLiteral("Moxil"), QStringLiteral("Moxil"));
    throwOnFailure(settings, "reading");
    const QString key = QStringLiteral("store_check");
    // A fresh UUID each run, so a value left from an earlier run cannot pass the read-back.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings.setValue(key, token);
    // Syncing writes to the file, so the status reflects the write itself.
    settings.sync();
    throwOnFailure(settings, "writing");
    if (settings.value(key).toString() != token)
        throw StateError(
            QStringLiteral("The settings file %1 does not keep what is written to it.").arg(settings.fileName()));
    // The probe key is removed and synced again, so the store keeps no trace of the check.
    settings.remove(key);
    settings.sync();
    throwOnFailure(settings, "writing");
}

} // namespace moxil
