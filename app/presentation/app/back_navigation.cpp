/*
 * Installs an application-wide event filter that turns the back keys and the mouse's back button
 * on the root's window into a back step through the router. A key press counts only when it is
 * delivered to the window itself. The back button counts on any widget of that window, and it is
 * always swallowed, even when goBack finds no step to take.
 */
#include "presentation/app/back_navigation.h"

#include "presentation/navigation/page_navigation.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace moxil {

namespace {

bool isBackKey(const QKeyEvent *event)
{
    // Keys on the keypad carry KeypadModifier; it is dropped here, so Alt with the keypad's left
    // arrow also counts.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Left:
        return modifiers == Qt::AltModifier;
    case Qt::Key_Back:
        return true;
    default:
        return false;
    }
}

} // namespace

BackNavigation::BackNavigation(QWidget *root, AppRouter *router)
    : QObject(root)
    , m_root(root)
    , m_router(router)
{
    qApp->installEventFilter(this);
}

BackNavigation::~BackNavigation()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool BackNavigation::goBack()
{
    // An open modal overlay blocks the step, and the QPointer members become null once the root or
    // the router is destroyed.
    if (!m_root || !m_router || !ModalOverlay::openOverlays(m_root).isEmpty())
        return false;
    return takeBackStep(*m_router);
}

bool BackNavigation::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_root)
        return false;
    QWidget *window = m_root->window();
    if (type == QEvent::KeyPress) {
        // Only a key that no widget below the window took.
        if (widget != window || !isBackKey(static_cast<QKeyEvent *>(event)))
            return false;
        if (!goBack())
            return false;
        event->accept();
        return true;
    }
    if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton || widget->window() != window)
        return false;
    goBack();
    event->accept();
    return true;
}

} // namespace moxil
