#pragma once

// The crypto primitives libsignal-protocol-c asks its host for, implemented over OpenSSL 3: secure random,
// HMAC-SHA256, SHA-512, AES-CBC with PKCS#5 padding and AES-CTR.

struct signal_crypto_provider;

namespace moxil {

const signal_crypto_provider &opensslCryptoProvider();

} // namespace moxil
