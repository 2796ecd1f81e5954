#include "host_window.h"

#include <QCloseEvent>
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
    move(originX, originY);
    resize(width, height);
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
