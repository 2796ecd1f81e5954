// The `moxil` program itself, started as a child process on the offscreen platform with a private home and
// a backend address where nothing listens.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Bounds process start, process finish and each wait for a log line; stop uses its own ten-second
// limit.
constexpr int kStartTimeoutMs = 60'000;

// Each test gets a fresh temporary home with its own config, data, cache and runtime folders, so a
// child never touches the user's real files.
class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char *folder : { "config", "data", "cache", "runtime" })
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(folder)));
        // The runtime folder is made owner-only because the XDG base directory rules expect that
        // mode for XDG_RUNTIME_DIR.
        QFile::setPermissions(
            home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A port that was free a moment ago: nobody answers there.
        QTcpServer probe;
        // The probe closes when SetUp returns, leaving a port with no listener, so the child's
        // backend requests are refused unless something else takes the port meanwhile.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        unusedPort = probe.serverPort();
    }

    QProcessEnvironment environment() const
    {
        // Starting from the system environment keeps paths and libraries resolvable; Qt is then
        // sent to the offscreen platform, the backend to the unused port and every XDG folder into
        // the private home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MOXIL_API_BASE_URL"), QStringLiteral("http://127.0.0.1:%1/api").arg(unusedPort));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        // Both test switches are removed so an inherited value never changes the child's
        // behaviour; each test inserts the one it needs.
        env.remove(QStringLiteral("MOXIL_HOST_CLOSE_AFTER_FIRST_FRAME"));
        env.remove(QStringLiteral("MOXIL_HOST_LOG_LINKS"));
        return env;
    }

    void start(QProcess &process, const QProcessEnvironment &env, const QStringList &arguments = {})
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        // MOXIL_PROGRAM must expand to a string literal naming the program to run, since
        // QStringLiteral takes only literals.
        process.start(QStringLiteral(MOXIL_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted(kStartTimeoutMs)) << process.errorString().toStdString();
    }

    // Waits until the process wrote `line` to stderr; everything read so far collects in `log`.
    static bool waitForLine(QProcess &process, QByteArray &log, const QByteArray &line)
    {
        QElapsedTimer clock;
        clock.start();
        // Polls in 200 ms steps and stops early once the child has exited. The read after the loop
        // collects output written just before exit or the deadline, so the final check sees all of
        // it.
        while (!log.contains(line) && clock.elapsed() < kStartTimeoutMs) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(200);
            log += process.readAllStandardError();
        }
        log += process.readAllStandardError();
        return log.contains(line);
    }

    static void stop(QProcess &process)
    {
        // terminate asks the child to end; kill follows after ten seconds, and the second wait
        // lets the kill finish so the child has ended before the QProcess is destroyed.
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10'000))
            process.kill();
        process.waitForFinished(10'000);
    }

    QTemporaryDir home;
    quint16 unusedPort = 0;
};

TEST_F(HostProgramTest, RunsAndExitsWithZeroWhenItsWindowIsClosed)
{
    QProcessEnvironment env = environment();
    // This switch has the child close its window after the first frame, so exit code 0 is expected
    // without any input.
    env.insert(QStringLiteral("MOXIL_HOST_CLOSE_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    QProcess program;
    start(program, env);
    const bool finished = program.waitForFinished(kStartTimeoutMs);
    // stderr is read before stop so a hung child's log still reaches the failure message.
    const QByteArray log = program.readAllStandardError();
    if (!finished)
        stop(program);
    ASSERT_TRUE(finished) << log.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << log.toStdString();
}

TEST_F(HostProgramTest, ASecondStartHandsItsLinkToTheFirstAndEnds)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("MOXIL_HOST_LOG_LINKS"), QStringLiteral("1"));
    QProcess first;
    start(first, env, { QStringLiteral("--some-flag"), QStringLiteral("moxil://referral/abc") });
    QByteArray log;
    // The second start must not begin before the first reports listening; the flag argument ahead
    // of the link checks that the start link is taken from a later argument.
    const bool listening = waitForLine(first, log, "moxil: listening\n");
    if (!listening)
        stop(first);
    ASSERT_TRUE(listening) << log.toStdString();
    EXPECT_TRUE(waitForLine(first, log, "moxil: start link moxil://referral/abc\n")) << log.toStdString();

    QProcess second;
    // Same environment and private home as the first child, so the second finds the running one,
    // hands over its link and ends with code 0 while the first keeps running.
    start(second, env, { QStringLiteral("moxil://alice/42") });
    const bool secondFinished = second.waitForFinished(kStartTimeoutMs);
    EXPECT_TRUE(secondFinished);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForLine(first, log, "moxil: link moxil://alice/42\n")) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running); // the first one goes on

    // Stopping a child that has already finished returns at once, so both calls are harmless on
    // the success path.
    stop(second);
    stop(first);
}

} // namespace
