#pragma once

// Owning handles for libsignal-protocol-c's reference-counted objects and buffers, so that every early
// return and exception releases what the library allocated.

#include <signal_protocol.h>

#include <QByteArray>

#include <memory>
#include <utility>

namespace moxil {

template<typename T> class SignalRef {
public:
    SignalRef() = default;
    // Takes over the one reference the library handed out.
    explicit SignalRef(T *adopted)
        : m_ptr(adopted)
    {
    }
    SignalRef(const SignalRef &other)
        : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            signal_type_ref(reinterpret_cast<signal_type_base *>(m_ptr));
    }
    SignalRef(SignalRef &&other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {
    }
    SignalRef &operator=(SignalRef other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~SignalRef() { reset(); }

    void reset()
    {
        if (m_ptr)
            signal_type_unref(reinterpret_cast<signal_type_base *>(std::exchange(m_ptr, nullptr)));
    }
    T *get() const { return m_ptr; }
    T *operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    // For out-parameters of the library's constructors: releases the current object first.
    T **out()
    {
        reset();
        return &m_ptr;
    }

private:
    T *m_ptr = nullptr;
};

struct SignalBufferFree {
    void operator()(signal_buffer *buffer) const { signal_buffer_bzero_free(buffer); }
};
using SignalBuffer = std::unique_ptr<signal_buffer, SignalBufferFree>;

inline QByteArray toByteArray(const signal_buffer *buffer)
{
    if (!buffer)
        return {};
    return QByteArray(
        reinterpret_cast<const char *>(signal_buffer_const_data(buffer)), qsizetype(signal_buffer_len(buffer)));
}

} // namespace moxil
