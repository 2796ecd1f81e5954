/*
 * Turns libsignal-protocol-c error codes into readable text for SignalProtocolError; it is used
 * when the store left no failure text of its own.
 */
#include "data/datasources/signal/signal_protocol_error.h"

#include <signal_protocol.h>

namespace moxil {

// Each listed SG_ERR_* code gets a fixed sentence. Any other value, including a code the library
// has but this switch does not list, falls through to a generic text with the number appended, so
// code 42 reads "Signal protocol error 42".
QString SignalProtocolError::describe(int code)
{
    switch (code) {
    case SG_ERR_NOMEM:
        return QStringLiteral("Out of memory");
    case SG_ERR_INVAL:
        return QStringLiteral("Invalid argument");
    case SG_ERR_DUPLICATE_MESSAGE:
        return QStringLiteral("Duplicate message: this message was already decrypted");
    case SG_ERR_INVALID_KEY:
        return QStringLiteral("Invalid key");
    case SG_ERR_INVALID_KEY_ID:
        return QStringLiteral("Invalid key id");
    case SG_ERR_INVALID_MAC:
        return QStringLiteral("Invalid MAC: the message was altered or is not for this session");
    case SG_ERR_INVALID_MESSAGE:
        return QStringLiteral("Invalid message");
    case SG_ERR_INVALID_VERSION:
        return QStringLiteral("Unsupported message version");
    case SG_ERR_LEGACY_MESSAGE:
        return QStringLiteral("Legacy message version");
    case SG_ERR_NO_SESSION:
        return QStringLiteral("No session for this sender");
    case SG_ERR_STALE_KEY_EXCHANGE:
        return QStringLiteral("Stale key exchange");
    case SG_ERR_UNTRUSTED_IDENTITY:
        return QStringLiteral("Untrusted identity key");
    case SG_ERR_VRF_SIG_VERIF_FAILED:
        return QStringLiteral("Signature verification failed");
    case SG_ERR_INVALID_PROTO_BUF:
        return QStringLiteral("Invalid message: malformed protocol buffer");
    default:
        return QStringLiteral("Signal protocol error %1").arg(code);
    }
}

} // namespace moxil
