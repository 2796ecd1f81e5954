#pragma once

// The network replies that coroutines are waiting for, across the process (UI thread only), so that a stopping
// application can end them: an aborted reply finishes at once as cancelled, and the coroutine waiting for it
// resumes, fails its request and lets go of what it holds (REST clients, network managers and their threads).

class QNetworkReply;

namespace moxil {

// Keeps `reply` in the list for as long as it lives (in a coroutine: across the wait for the reply).
class LiveReply {
public:
    explicit LiveReply(QNetworkReply *reply);
    ~LiveReply();
    LiveReply(const LiveReply &) = delete;
    LiveReply &operator=(const LiveReply &) = delete;

private:
    QNetworkReply *m_reply;
};

// How many replies are in the list.
int liveReplies();
// Aborts every reply in the list now; what the resumed coroutines start meanwhile is left alone.
void abortLiveReplies();

} // namespace moxil
