#pragma once

// Stops a reply whose body would pass a byte limit: when its Content-Length announces more, else as soon as
// the bytes buffered so far pass it (a body without Content-Length, or one Qt decompresses). The
// reply then finishes aborted, from the event loop rather than inside the signal that showed the size, and
// exceeded() is true from that signal on. Holds on only as long as the reply exists.

#include <QtGlobal>

#include <memory>

class QNetworkReply;

namespace moxil {

class ReplySizeLimit {
public:
    ReplySizeLimit(QNetworkReply &reply, qint64 maxBytes);

    bool exceeded() const { return *m_exceeded; }

private:
    std::shared_ptr<bool> m_exceeded = std::make_shared<bool>(false);
};

} // namespace moxil
