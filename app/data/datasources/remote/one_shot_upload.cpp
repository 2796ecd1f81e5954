/*
 * Serves a byte array as a read-only device whose position only moves forward. seek refuses any
 * earlier position and reset always fails, so a body can never be read a second time. readData and
 * seek share m_offset.
 */
#include "data/datasources/remote/one_shot_upload.h"

#include <cstring>

namespace moxil {

OneShotUpload::OneShotUpload(QByteArray data, QObject *parent)
    : QIODevice(parent)
    , m_data(std::move(data))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool OneShotUpload::seek(qint64 position)
{
    // Only forward: going back is what a re-send needs.
    if (position < m_offset || position > m_data.size())
        return false;
    m_offset = position;
    return QIODevice::seek(position);
}

bool OneShotUpload::atEnd() const
{
    return m_offset >= m_data.size();
}

qint64 OneShotUpload::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, m_data.size() - m_offset);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}

} // namespace moxil
