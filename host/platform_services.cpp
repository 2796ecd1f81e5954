#include "platform_services.h"

#include "single_instance.h"

#include "platform/deep_links.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "services/app_update_service.h"

#ifdef Q_OS_WIN
#include "installer_signature.h"
#endif

#include <sqlite3.h>

namespace moxil {

bool registerPlatformServices(const QStringList &arguments, SingleInstance *instance)
{
    // 1. Deep links: the start link from the arguments, later links from second starts.
    DeepLinks *links = DeepLinks::instance();
    links->setArguments(arguments);
    if (instance)
        QObject::connect(instance, &SingleInstance::linkReceived, links, &DeepLinks::deliver);

    // 2. Secure storage: the keyring store, unless one was installed already.
    if (!SecureStore::instance())
        return false;

    // 3. SQLite: the library is initialised once here rather than by whichever database opens first.
    if (sqlite3_initialize() != SQLITE_OK)
        return false;

    // 4. URL launching: the system's default handlers.
    UrlLauncher::setHandler({});

    // The code-signing trust check that self-update needs before it starts an installer.
#ifdef Q_OS_WIN
    AppUpdateService::instance()->setInstallerVerifier([](const QString &path, const QString &publisher) {
        return VerifyInstallerSignature(path.toStdWString(), publisher.toStdWString())
            ? AppUpdateService::Verification::Verified
            : AppUpdateService::Verification::Refused;
    });
#endif
    return true;
}

} // namespace moxil
