/*
 * Registers a custom event type once and delivers an event carrying the leaving page to that
 * page's window.
 */
#include "presentation/navigation/page_leaving.h"

#include <QCoreApplication>
#include <QWidget>

namespace moxil {

QEvent::Type PageLeavingEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

PageLeavingEvent::PageLeavingEvent(QWidget *page)
    : QEvent(eventType())
    , m_page(page)
{
}

void announcePageLeaving(QWidget *page)
{
    if (!page)
        return;
    PageLeavingEvent event(page);
    // sendEvent is synchronous: listeners on the window finish before this returns.
    QCoreApplication::sendEvent(page->window(), &event);
}

} // namespace moxil
