/*
 * Fills libsignal's crypto provider table with OpenSSL 3 calls and turns OpenSSL's results into
 * SG_ codes. Each init function allocates a context that the library passes back to update and
 * final, and finally to cleanup, which frees it. Entry points that begin a piece of work first
 * call releaseStateWhenThreadEnds. Once per thread, that hooks OPENSSL_thread_stop to
 * QThread::finished and counts each release in g_threadsReleased.
 */
#include "data/datasources/signal/openssl_crypto_provider.h"

#include <signal_protocol.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <climits>
#include <memory>

namespace moxil {

namespace {

// Atomic because finishing threads increment it while openSslThreadsReleased reads it elsewhere.
std::atomic<int> g_threadsReleased = 0;

// OpenSSL frees a thread's state from the thread's own clean-up, which runs after QThread::wait() has returned and
// so may meet OpenSSL's exit clean-up (a double free) or be cut off by the exit (a leak). A thread of ours lets go
// of it while it finishes instead: a thread that was waited for holds nothing of OpenSSL. The main thread's state
// goes with OpenSSL's exit clean-up. Called where a piece of OpenSSL work starts on a thread.
void releaseStateWhenThreadEnds()
{
    // The thread_local flag makes each thread connect at most once; the main thread is marked too,
    // so later calls on it return at once.
    thread_local bool watched = false;
    if (watched)
        return;
    watched = true;
    QThread *thread = QThread::currentThread();
    // Without a QCoreApplication, every thread, the current one included, gets the hook.
    if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
        return;
    // `finished` is emitted on the finishing thread itself, before wait() returns.
    QObject::connect(
        thread, &QThread::finished, thread,
        [] {
            // A direct connection runs this on the finishing thread itself, whose OpenSSL state it
            // releases.
            OPENSSL_thread_stop();
            ++g_threadsReleased;
        },
        Qt::DirectConnection);
}

// Fetched once: an explicit fetch avoids OpenSSL's implicit lookup on every HMAC.
EVP_MAC *hmacAlgorithm()
{
    // The static is initialised once, thread-safely. A failed fetch stays null, so every later
    // hmacInit returns SG_ERR_UNKNOWN.
    static EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

int randomBytes(uint8_t *data, size_t len, void *)
{
    releaseStateWhenThreadEnds();
    // RAND_bytes takes an int length, so larger requests are refused rather than truncated.
    if (len > size_t(INT_MAX))
        return SG_ERR_INVAL;
    return RAND_bytes(data, int(len)) == 1 ? SG_SUCCESS : SG_ERR_UNKNOWN;
}

int hmacInit(void **context, const uint8_t *key, size_t keyLen, void *)
{
    releaseStateWhenThreadEnds();
    EVP_MAC *mac = hmacAlgorithm();
    if (!mac)
        return SG_ERR_UNKNOWN;
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(mac);
    if (!ctx)
        return SG_ERR_NOMEM;
    // A mutable array, because OSSL_PARAM_construct_utf8_string takes a non-const pointer; a
    // length of 0 lets OpenSSL measure the string.
    char digest[] = "SHA256";
    const OSSL_PARAM params[]
        = { OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end() };
    if (EVP_MAC_init(ctx, key, keyLen, params) != 1) {
        EVP_MAC_CTX_free(ctx);
        return SG_ERR_UNKNOWN;
    }
    *context = ctx;
    return SG_SUCCESS;
}

int hmacUpdate(void *context, const uint8_t *data, size_t len, void *)
{
    return EVP_MAC_update(static_cast<EVP_MAC_CTX *>(context), data, len) == 1 ? SG_SUCCESS : SG_ERR_UNKNOWN;
}

int hmacFinal(void *context, signal_buffer **output, void *)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    size_t len = 0;
    // The context is not freed here even on failure; hmacCleanup frees it.
    if (EVP_MAC_final(static_cast<EVP_MAC_CTX *>(context), md, &len, sizeof md) != 1)
        return SG_ERR_UNKNOWN;
    signal_buffer *buffer = signal_buffer_create(md, len);
    if (!buffer)
        return SG_ERR_NOMEM;
    *output = buffer;
    return SG_SUCCESS;
}

void hmacCleanup(void *context, void *)
{
    EVP_MAC_CTX_free(static_cast<EVP_MAC_CTX *>(context));
}

int sha512Init(void **context, void *)
{
    releaseStateWhenThreadEnds();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    if (!ctx)
        return SG_ERR_NOMEM;
    if (EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return SG_ERR_UNKNOWN;
    }
    *context = ctx;
    return SG_SUCCESS;
}

int sha512Update(void *context, const uint8_t *data, size_t len, void *)
{
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context), data, len) == 1 ? SG_SUCCESS : SG_ERR_UNKNOWN;
}

int sha512Final(void *context, signal_buffer **output, void *)
{
    auto *ctx = static_cast<EVP_MD_CTX *>(context);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The output array is EVP_MAX_MD_SIZE long, of which SHA-512 fills 64 bytes.
    if (EVP_DigestFinal_ex(ctx, md, &len) != 1)
        return SG_ERR_UNKNOWN;
    // The library may go on digesting with the same context.
    if (EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr) != 1)
        return SG_ERR_UNKNOWN;
    signal_buffer *buffer = signal_buffer_create(md, len);
    if (!buffer)
        return SG_ERR_NOMEM;
    *output = buffer;
    return SG_SUCCESS;
}

void sha512Cleanup(void *context, void *)
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context));
}

const EVP_CIPHER *aesCipher(int cipher, size_t keyLen)
{
    // For example, CBC with a 32-byte key gives aes-256-cbc. Any other cipher code or key length
    // gives nullptr, which aesRun reports as SG_ERR_INVAL.
    const bool cbc = cipher == SG_CIPHER_AES_CBC_PKCS5;
    if (!cbc && cipher != SG_CIPHER_AES_CTR_NOPADDING)
        return nullptr;
    switch (keyLen) {
    case 16:
        return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ctr();
    case 24:
        return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ctr();
    case 32:
        return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ctr();
    default:
        return nullptr;
    }
}

// The deleter for the unique_ptr below, so the cipher context is freed on every return path.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

int aesRun(bool encrypt, signal_buffer **output, int cipher, const uint8_t *key, size_t keyLen, const uint8_t *iv,
    size_t ivLen, const uint8_t *input, size_t inputLen)
{
    releaseStateWhenThreadEnds();
    const EVP_CIPHER *algorithm = aesCipher(cipher, keyLen);
    // Bounding the input by INT_MAX - 32 keeps int(inputLen) valid and keeps the buffer size below
    // from overflowing. AES always uses a 16-byte IV.
    if (!algorithm || ivLen != 16 || inputLen > size_t(INT_MAX) - 32)
        return SG_ERR_INVAL;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return SG_ERR_NOMEM;
    if (EVP_CipherInit_ex(ctx.get(), algorithm, nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return SG_ERR_UNKNOWN;
    // PKCS#5 padding for CBC only; CTR output is as long as its input.
    EVP_CIPHER_CTX_set_padding(ctx.get(), cipher == SG_CIPHER_AES_CBC_PKCS5 ? 1 : 0);

    // One block of room for the padding.
    signal_buffer *buffer = signal_buffer_alloc(inputLen + EVP_CIPHER_block_size(algorithm));
    // For example, 20 bytes encrypted with CBC allocate 36 bytes and write 32. With CTR the block
    // size is 1, so 20 bytes give 20.
    if (!buffer)
        return SG_ERR_NOMEM;
    uint8_t *out = signal_buffer_data(buffer);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, input, int(inputLen)) != 1
        || EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1) {
        // The working buffer is zeroed before it is freed, because it may hold plaintext.
        signal_buffer_bzero_free(buffer);
        return SG_ERR_UNKNOWN;
    }
    // The result is an exact-length copy; the oversized working buffer is wiped and freed.
    signal_buffer *result = signal_buffer_create(out, size_t(written + finalWritten));
    signal_buffer_bzero_free(buffer);
    if (!result)
        return SG_ERR_NOMEM;
    *output = result;
    return SG_SUCCESS;
}

int aesEncrypt(signal_buffer **output, int cipher, const uint8_t *key, size_t keyLen, const uint8_t *iv, size_t ivLen,
    const uint8_t *plaintext, size_t plaintextLen, void *)
{
    return aesRun(true, output, cipher, key, keyLen, iv, ivLen, plaintext, plaintextLen);
}

int aesDecrypt(signal_buffer **output, int cipher, const uint8_t *key, size_t keyLen, const uint8_t *iv, size_t ivLen,
    const uint8_t *ciphertext, size_t ciphertextLen, void *)
{
    return aesRun(false, output, cipher, key, keyLen, iv, ivLen, ciphertext, ciphertextLen);
}

} // namespace

int openSslThreadsReleased()
{
    return g_threadsReleased;
}

const signal_crypto_provider &opensslCryptoProvider()
{
    // The entries follow the struct's field order; the final nullptr is the user data handed to
    // every callback.
    static const signal_crypto_provider provider = {
        randomBytes,
        hmacInit,
        hmacUpdate,
        hmacFinal,
        hmacCleanup,
        sha512Init,
        sha512Update,
        sha512Final,
        sha512Cleanup,
        aesEncrypt,
        aesDecrypt,
        nullptr,
    };
    return provider;
}

} // namespace moxil
