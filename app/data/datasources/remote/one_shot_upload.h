#pragma once

// The body of a request that must reach the server at most once. Qt's HTTP layer silently sends a request
// again when the connection closes after the request went out but before any reply byte, and it does so
// by rewinding the upload device. This device reads its bytes once and refuses every rewind, so such a
// request fails (ContentReSendError) instead of arriving twice.

#include <QByteArray>
#include <QIODevice>

namespace moxil {

class OneShotUpload final : public QIODevice {
    Q_OBJECT

public:
    explicit OneShotUpload(QByteArray data, QObject *parent = nullptr);

    bool isSequential() const override { return false; } // random access with a known size: Qt sends it as is
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 position) override;
    bool reset() override { return false; }
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
};

} // namespace moxil
