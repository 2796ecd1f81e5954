/*
 * Serves a byte array as a read-only device. m_rewindable decides whether seek may move back and
 * whether reset returns to 0. Resend::UntilAnswered allows rewinds until answerStarted clears the
 * flag, and Resend::Never forbids them from the start.
 */
#include "data/datasources/remote/request_upload.h"

#include <cstring>

namespace moxil {

RequestUpload::RequestUpload(QByteArray data, Resend resend, QObject *parent)
    : QIODevice(parent)
    , m_data(std::move(data))
    , m_rewindable(resend == Resend::UntilAnswered)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool RequestUpload::seek(qint64 position)
{
    // Going back is what a second send needs.
    if (position > m_data.size() || (position < m_offset && !m_rewindable))
        return false;
    m_offset = position;
    return QIODevice::seek(position);
}

bool RequestUpload::reset()
{
    // When rewinds are forbidden, this fails without touching the offset.
    return m_rewindable && seek(0);
}

bool RequestUpload::atEnd() const
{
    return m_offset >= m_data.size();
}

qint64 RequestUpload::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, m_data.size() - m_offset);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}

} // namespace moxil
