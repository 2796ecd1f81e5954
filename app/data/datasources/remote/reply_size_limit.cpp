#include "data/datasources/remote/reply_size_limit.h"

#include <QNetworkReply>

namespace moxil {

ReplySizeLimit::ReplySizeLimit(QNetworkReply &reply, qint64 maxBytes)
{
    QNetworkReply *const watched = &reply;
    const std::shared_ptr<bool> exceeded = m_exceeded;
    // The abort waits for the event loop: abort() emits `finished` at once, and whoever awaits the reply
    // would run on (and release it) inside the signal being handled here.
    const auto stop = [watched, exceeded] {
        if (*exceeded)
            return;
        *exceeded = true;
        QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [watched, maxBytes, stop] {
        const QVariant length = watched->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop();
    });
    // Unread bytes stay in the reply's buffer until the body is read whole, so this counts the body so far.
    QObject::connect(watched, &QNetworkReply::readyRead, watched, [watched, maxBytes, stop] {
        if (watched->bytesAvailable() > maxBytes)
            stop();
    });
}

} // namespace moxil
