#pragma once

// A page leaves the screen for good: the router dropped it, the right-hand panel closed it, or the panel was
// discarded when the window narrowed. What was opened from it over the window (dialogs, sheets) goes with it,
// so no button is left that acts for a page that is gone. The page's window is told before the page is
// detached from it; the layers that sit on the window listen there.

#include <QEvent>

class QWidget;

namespace moxil {

class PageLeavingEvent : public QEvent {
public:
    static QEvent::Type eventType();

    explicit PageLeavingEvent(QWidget *page);
    QWidget *page() const { return m_page; }

private:
    QWidget *m_page;
};

// Tells the window of `page` that the page (and everything below it) is leaving. Nothing for a null page.
void announcePageLeaving(QWidget *page);

} // namespace moxil
