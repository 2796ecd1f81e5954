#pragma once

// A failure reported by the Signal protocol library (or found while feeding it): the library's error code
// (SG_ERR_*) and a readable text.

#include "core/utils/errors.h"

namespace moxil {

class SignalProtocolError : public MoxilError {
public:
    SignalProtocolError(int code, const QString &message)
        : MoxilError(message)
        , m_code(code)
    {
    }
    int code() const { return m_code; }

    // The text for a library error code that carries no message of its own.
    static QString describe(int code);

private:
    int m_code;
};

} // namespace moxil
