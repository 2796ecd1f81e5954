#pragma once

// What both soak programs share: the run's length and seed from the environment (printed, so a failing run
// can be replayed with MOXIL_SOAK_SEED), the process's resident memory, and a quiet log that counts the
// debug lines of interest instead of printing tens of thousands of them.

#include <sqlite3.h>

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <random>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace moxil::test::soak {

// MOXIL_SOAK_SECONDS, else two minutes.
inline int durationSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("MOXIL_SOAK_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 120;
}

// MOXIL_SOAK_SEED, else a fresh one; printed either way.
inline std::uint32_t seed(const char *name)
{
    bool ok = false;
    const uint value = qEnvironmentVariable("MOXIL_SOAK_SEED").toUInt(&ok);
    const std::uint32_t chosen = ok ? value : std::random_device()();
    std::printf("[soak] %s: seed %u (replay with MOXIL_SOAK_SEED=%u), %d s\n", name, chosen, chosen, durationSeconds());
    std::fflush(stdout);
    return chosen;
}

// VmRSS of this process in kB; 0 when /proc cannot be read. Free heap pages go back to the system first, so
// the figure follows what is allocated rather than the allocator's spare capacity.
inline std::int64_t residentKb()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// A sanitizer's allocator is not glibc's: there the resident memory is all there is to go by.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOXIL_SOAK_FOREIGN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MOXIL_SOAK_FOREIGN_MALLOC 1
#endif
#endif

// What the heap has handed out and not taken back, in kB (glibc; else the resident memory). Unlike VmRSS it
// does not count the free holes malloc_trim cannot return from the arenas of the cache's and the keyring's
// threads, which follow the allocation pattern of the moment rather than what is kept.
inline std::int64_t heapInUseKb()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))                                 \
    && !defined(MOXIL_SOAK_FOREIGN_MALLOC)
    const struct mallinfo2 info = mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd) / 1024;
#else
    return residentKb();
#endif
}

// What SQLite's page caches hold now, in kB, all connections together (0 if SQLite keeps no statistics).
// Each connection's cache is bounded (cache_size, 2 MB by default) but fills as the database file grows.
inline std::int64_t sqlitePageCacheKb()
{
    sqlite3_int64 current = 0, highest = 0;
    if (sqlite3_status64(SQLITE_STATUS_PAGECACHE_OVERFLOW, &current, &highest, 0) != SQLITE_OK)
        return 0;
    return current / 1024;
}

inline constexpr std::int64_t allowedGrowthKb = 5 * 1024;

inline void report(const char *line)
{
    std::printf("[soak] %s\n", line);
    std::fflush(stdout);
}

// Debug lines are counted by the prefixes given and otherwise dropped (MOXIL_SOAK_VERBOSE=1 prints them);
// warnings and worse are printed.
class QuietLog {
public:
    explicit QuietLog(QStringList prefixes)
    {
        s_self = this;
        m_prefixes = std::move(prefixes);
        m_verbose = qEnvironmentVariableIntValue("MOXIL_SOAK_VERBOSE") != 0;
        m_previous = qInstallMessageHandler(&QuietLog::handle);
    }
    ~QuietLog()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    int count(const QString &prefix) const { return m_counts.value(prefix); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        QuietLog *self = s_self;
        if (!self)
            return;
        for (const QString &prefix : std::as_const(self->m_prefixes))
            if (text.startsWith(prefix))
                ++self->m_counts[prefix];
        if (type != QtDebugMsg || self->m_verbose) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::fflush(stderr);
        }
    }

    static inline QuietLog *s_self = nullptr;
    QStringList m_prefixes;
    QHash<QString, int> m_counts;
    bool m_verbose = false;
    QtMessageHandler m_previous = nullptr;
};

} // namespace moxil::test::soak
