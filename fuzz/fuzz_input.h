#pragma once

// Small helpers that turn libFuzzer's bytes into the values a reader takes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace moxil::fuzz {

// Reads the input front to back: a few bytes for choices, then text up to a separator.
class Input {
public:
    Input(const uint8_t *data, size_t size)
        : m_data(reinterpret_cast<const char *>(data))
        , m_size(size)
    {
    }

    bool empty() const { return m_pos >= m_size; }

    uint8_t byte()
    {
        return empty() ? 0 : uint8_t(m_data[m_pos++]);
    }

    // The bytes up to the next NUL (or the end), as UTF-8 read leniently.
    QString text()
    {
        const QByteArray bytes = chunk();
        return QString::fromUtf8(bytes);
    }

    QByteArray chunk()
    {
        const std::string_view rest(m_data + m_pos, m_size - m_pos);
        const size_t end = rest.find('\0');
        const size_t length = end == std::string_view::npos ? rest.size() : end;
        m_pos += length + (end == std::string_view::npos ? 0 : 1);
        return QByteArray(rest.data(), qsizetype(length));
    }

    QByteArray rest()
    {
        const QByteArray bytes(m_data + m_pos, qsizetype(m_size - m_pos));
        m_pos = m_size;
        return bytes;
    }

private:
    const char *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace moxil::fuzz
