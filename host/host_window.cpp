#include "host_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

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

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace moxil
