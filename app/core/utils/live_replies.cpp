#include "core/utils/live_replies.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>

namespace moxil {

namespace {

QList<QNetworkReply *> &replies()
{
    static QList<QNetworkReply *> list;
    return list;
}

} // namespace

LiveReply::LiveReply(QNetworkReply *reply)
    : m_reply(reply)
{
    replies().append(reply);
}

LiveReply::~LiveReply()
{
    replies().removeOne(m_reply);
}

int liveReplies()
{
    return int(replies().size());
}

void abortLiveReplies()
{
    // Aborting resumes the waiting coroutine inside the call: it leaves the list, and may delete other replies
    // or start new ones.
    QList<QPointer<QNetworkReply>> now;
    for (QNetworkReply *reply : std::as_const(replies()))
        now.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(now)) {
        if (reply && replies().contains(reply.data()))
            reply->abort();
    }
}

} // namespace moxil
