// Time from process start to the first frame of the sign-in screen, and the program's peak memory then.
//
// Starts the real `moxil` program (offscreen, a throw-away HOME, no stored sign-in, the backend pointed at a
// closed loopback port) with MOXIL_STARTUP_PROBE set: the program quits after painting the sign-in screen
// and reports its peak resident memory. Ten runs; prints the median, minimum and maximum.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../host/moxil");
    constexpr int runs = 10;
    std::vector<double> millis;
    std::vector<long> peaks;

    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_CACHE_HOME", home.path() + "/cache");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOXIL_API_BASE_URL", "http://127.0.0.1:9/api");
        env.insert("MOXIL_STARTUP_PROBE", "1");

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        QByteArray output;
        double elapsed = -1;
        while (process.waitForReadyRead(30000)) {
            output += process.readAll();
            if (const int at = output.indexOf("moxil-startup first_frame"); at >= 0) {
                elapsed = clock.nsecsElapsed() / 1e6;
                const int peakAt = output.indexOf("peak_rss_kb=", at);
                peaks.push_back(output.mid(peakAt + 12).split('\n').first().toLong());
                break;
            }
        }
        process.waitForFinished(10000);
        if (elapsed < 0) {
            std::fprintf(stderr, "moxil never showed the sign-in screen:\n%s\n", output.constData());
            return 1;
        }
        millis.push_back(elapsed);
    }

    std::sort(millis.begin(), millis.end());
    std::sort(peaks.begin(), peaks.end());
    std::printf("startup to first sign-in frame: median %.1f ms (min %.1f, max %.1f) over %d runs\n",
                millis[runs / 2], millis.front(), millis.back(), runs);
    std::printf("peak memory at that frame: median %.1f MiB\n", peaks[runs / 2] / 1024.0);
    return 0;
}
