#include "presentation/app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <cstdio>

namespace moxil {

namespace {

class StartupProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && insideSignInScreen(watched)) {
            m_done = true;
            // Report once this paint has been delivered, i.e. when the frame is complete.
            QTimer::singleShot(0, qApp, [] {
                long peakKb = 0;
#ifdef Q_OS_UNIX
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                peakKb = usage.ru_maxrss;
#endif
                std::fprintf(stderr, "moxil-startup first_frame peak_rss_kb=%ld\n", peakKb);
                std::fflush(stderr);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    // The screen itself may paint nothing of its own; its fields and buttons always do.
    static bool insideSignInScreen(const QObject *object)
    {
        for (; object; object = object->parent()) {
            if (object->inherits("moxil::LoginScreen"))
                return true;
        }
        return false;
    }

    bool m_done = false;
};

} // namespace

void installStartupProbe()
{
    if (qEnvironmentVariableIsEmpty("MOXIL_STARTUP_PROBE"))
        return;
    qApp->installEventFilter(new StartupProbe(qApp));
}

} // namespace moxil
