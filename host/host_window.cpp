#include "host_window.h"

#include "app_icon.h"
#include "single_instance.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#ifdef Q_OS_WIN
#include "title_bar_theme.h"

#include <windows.h>
#endif

namespace moxil {

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hostWindow"));
    setWindowTitle(QStringLiteral("Moxil"));
    setWindowIcon(applicationIcon());
    setMinimumSize(minimumWidth, minimumHeight);
    centreOnScreen();
}

void HostWindow::centreOnScreen()
{
    const QScreen *target = screen();
    if (!target) {
        resize(width, height);
        return;
    }
    const QRect available = target->availableGeometry();
    const QSize size = QSize(width, height).boundedTo(available.size()).expandedTo(QSize(minimumWidth, minimumHeight));
    resize(size);
    // The frame is not known before the window is shown; centring the client area is close enough.
    QRect frame(QPoint(), size);
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void HostWindow::bringForward()
{
    if (!isVisible())
        return; // still starting: it shows itself once its content is in place
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void HostWindow::followSecondStarts(SingleInstance &instance)
{
    connect(&instance, &SingleInstance::activationRequested, this, &HostWindow::bringForward);
    connect(&instance, &SingleInstance::linkReceived, this, &HostWindow::bringForward);
}

void HostWindow::showWhenReady()
{
    winId(); // the native window exists from here on
#ifdef Q_OS_WIN
    ApplyTitleBarTheme(reinterpret_cast<HWND>(winId()));
#endif
    QWindow *window = windowHandle();
    if (window && window->isExposed()) { // already on screen
        if (!m_framed) {
            m_framed = true;
            QTimer::singleShot(0, this, &HostWindow::firstFrame);
        }
    } else if (window) {
        window->installEventFilter(this);
    }
    show();
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_framed && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_framed = true;
        watched->removeEventFilter(this);
        // The expose paints the widgets; the frame is out once control is back in the event loop.
        QTimer::singleShot(0, this, &HostWindow::firstFrame);
    }
    return QWidget::eventFilter(watched, event);
}

bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        ApplyTitleBarTheme(msg->hwnd);
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace moxil
