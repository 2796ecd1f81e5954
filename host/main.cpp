// The desktop program `moxil`: creates the application and its one window, sets up the platform services,
// starts the application logic in the window, shows the window once the content is in place and runs the
// event loop. Exit code 0 after the window was closed, 1 when the window or the application logic cannot be
// created. A second start hands its deep link to the running instance and ends with 0.
//
// Two environment variables exist for the host's own tests (tests/host):
//   MOXIL_HOST_CLOSE_AFTER_FIRST_FRAME=1  closes the window right after its first frame;
//   MOXIL_HOST_LOG_LINKS=1                writes "moxil: listening", "moxil: start link <url>" and
//                                         "moxil: link <url>" lines to stderr.
#include "host_window.h"
#include "platform_services.h"
#include "single_instance.h"

#include "platform/deep_links.h"
#include "core/utils/exit_joined_pools.h"
#include "presentation/app/app_entry.h"

#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include "command_line.h"
#include "console.h"

#include <objbase.h>
#endif

namespace {

using namespace moxil;

bool environmentFlag(const char *name)
{
    return !qEnvironmentVariableIsEmpty(name) && qEnvironmentVariable(name) != QLatin1String("0");
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "moxil: %s\n", qPrintable(line));
    std::fflush(stderr);
}

QStringList programArguments()
{
#ifdef Q_OS_WIN
    // Converted ourselves so that an argument with invalid UTF-16 becomes an empty text in its place.
    QStringList arguments;
    for (const std::string &argument : CommandLineArgumentsUtf8())
        arguments.append(QString::fromStdString(argument));
    return arguments;
#else
    return QCoreApplication::arguments().mid(1);
#endif
}

// Runs the application logic; on failure the event loop ends with 1.
QCoro::Task<void> startApplication(QPointer<HostWindow> window)
{
    bool started = false;
    try {
        started = co_await appMain(*window);
    } catch (const std::exception &error) {
        logLine(QStringLiteral("the application could not start: ") + QString::fromUtf8(error.what()));
    }
    if (!started) {
        QCoreApplication::exit(1);
        co_return;
    }
    if (window)
        window->showWhenReady();
}

// Creates the window, starts the application logic in it and runs the event loop; the window is gone on return.
int runWindow(QApplication &app, SingleInstance &instance, const QStringList &arguments, bool logLinks)
{
    HostWindow window;
    window.winId();
    if (!window.windowHandle() || !registerPlatformServices(arguments, &instance))
        return 1;
    if (logLinks) {
        if (const std::optional<QString> link = DeepLinks::instance()->initialLink())
            logLine(QStringLiteral("start link ") + *link);
        QObject::connect(DeepLinks::instance(), &DeepLinks::linkReceived, &window,
            [](const QString &link) { logLine(QStringLiteral("link ") + link); });
    }
    window.followSecondStarts(instance);
    QObject::connect(&window, &HostWindow::closed, &app, [] { QCoreApplication::exit(0); });
    if (environmentFlag("MOXIL_HOST_CLOSE_AFTER_FIRST_FRAME"))
        QObject::connect(&window, &HostWindow::firstFrame, &window, &QWidget::close, Qt::QueuedConnection);

    // Started from inside the event loop, so that a start that fails at once still ends it.
    std::optional<QCoro::Task<void>> start;
    QTimer::singleShot(0, &window, [&start, &window] { start.emplace(startApplication(&window)); });
    const int exitCode = app.exec();
    start.reset();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    AttachParentOrDebugConsole();
    const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
#endif
    int exitCode = 1;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Moxil"));
        QApplication::setApplicationName(QStringLiteral("Moxil"));
        // Only the main window's close ends the program, not the last of several top-level windows.
        QApplication::setQuitOnLastWindowClosed(false);
        const bool logLinks = environmentFlag("MOXIL_HOST_LOG_LINKS");

        const QStringList arguments = programArguments();
        SingleInstance instance;
        if (instance.handOver(DeepLinks::linkFromArguments(arguments))) {
            exitCode = 0;
        } else {
            const bool listening = instance.listen();
            if (listening && logLinks)
                logLine(QStringLiteral("listening"));

            exitCode = runWindow(app, instance, arguments, logLinks);
            // The window and the pages in it are gone; the services go next, before the application object.
            appShutdown();
            moxil::joinExitJoinedPools();
        }
    }
#ifdef Q_OS_WIN
    if (comReady)
        CoUninitialize();
#endif
    return exitCode;
}
