#pragma once

// The body of every request, as Qt's HTTP layer reads it. Qt silently sends a request again when its connection
// closes, by rewinding this device: when the connection closed before any answer byte (a kept-alive connection the
// server dropped), but also, now and then, after a whole answer whose end was the connection closing (an answer
// without Content-Length or chunks). The device decides whether that second send may happen: a request that must
// reach the server at most once is never rewound, any other only until its answer begins. A refused rewind ends
// the reply with ContentReSendError instead of a second request on the wire.

#include <QByteArray>
#include <QIODevice>

namespace moxil {

class RequestUpload final : public QIODevice {
    Q_OBJECT

public:
    enum class Resend { Never, UntilAnswered };

    RequestUpload(QByteArray data, Resend resend, QObject *parent = nullptr);

    // The answer has begun: whatever Qt does with the connection from now on, the request is not sent again.
    void answerStarted() { m_rewindable = false; }

    bool isSequential() const override { return false; } // random access with a known size: Qt sends it as is
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 position) override;
    bool reset() override; // what a second send calls, also for an empty body
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
    bool m_rewindable;
};

} // namespace moxil
