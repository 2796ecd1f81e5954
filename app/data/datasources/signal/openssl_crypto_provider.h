#pragma once

// The crypto primitives libsignal-protocol-c asks its host for, implemented over OpenSSL 3: secure random,
// HMAC-SHA256, SHA-512, AES-CBC with PKCS#5 padding and AES-CTR.
//
// A Qt thread other than the main one that runs these frees its OpenSSL state as it finishes, before a wait() for
// it returns; its pool must still end before the process exits (core/utils/exit_joined_pools.h).

struct signal_crypto_provider;

namespace moxil {

const signal_crypto_provider &opensslCryptoProvider();

// How many finished threads have let go of their OpenSSL state so far.
int openSslThreadsReleased();

} // namespace moxil
