#pragma once

// The events section of the point details page: a header (with "Create Event" for the owner), then a
// progress indicator while the events load, "No events", or one card per event with its status chip,
// figures and what the viewer can do (delete for the owner, QR code, joining the chat).

#include "domain/entities/event.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace moxil {

class EventsSection : public QWidget {
    Q_OBJECT

public:
    explicit EventsSection(QWidget *parent = nullptr);

    // Rebuilds the cards; `deleting` lists events whose deletion runs, `joining` whether joining runs.
    void setData(
        const QList<Event> &events, bool loading, bool isOwner, const QSet<std::int64_t> &deleting, bool joining);

signals:
    void createRequested();
    void showQrRequested(const moxil::Event &event);
    void joinRequested();
    void deleteRequested(const moxil::Event &event);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QWidget *card(const Event &event);

    QList<Event> m_events;
    bool m_loading = false;
    bool m_isOwner = false;
    QSet<std::int64_t> m_deleting;
    bool m_joining = false;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};

} // namespace moxil
