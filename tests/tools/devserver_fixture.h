#pragma once

// The dev-server tests' set-up: moxil-devserver started as its own process on a free port, the client's
// ApiDataSource pointed at it through MOXIL_API_BASE_URL, and the demo account signed in.

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"

#include "support/test_stores.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace moxil::test {

// Starts moxil-devserver with `arguments` and waits for its first line, which names the port it listens on;
// that port, or 0 (with a test failure) when the program did not start or named none.
inline quint16 startDevServer(QProcess &server, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    server.setProgram(QStringLiteral(MOXIL_DEVSERVER_PATH));
    server.setArguments(arguments);
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForStarted(10000)) {
        ADD_FAILURE() << "dev server did not start: " << server.errorString().toStdString();
        return 0;
    }
    static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains('\n') && clock.elapsed() < 20000 && server.state() == QProcess::Running) {
        server.waitForReadyRead(500);
        output += server.readAllStandardOutput();
    }
    const auto match = listening.match(QString::fromUtf8(output));
    if (!match.hasMatch()) {
        ADD_FAILURE() << "dev server said: " << output.toStdString();
        return 0;
    }
    return match.captured(1).toUShort();
}

// Ends the program if it runs: asked to stop, killed after five seconds.
inline void stopDevServer(QProcess &server)
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}

class DevServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTemporaryPreferences();
        SecureStore::setInstance(std::make_shared<MemorySecureStore>());
        port = startDevServer(server, { QStringLiteral("--port"), QStringLiteral("0") }, environment());
        ASSERT_NE(port, 0);
        qputenv("MOXIL_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
        awaitTask(api->login(QStringLiteral("demo@moxil.app"), QStringLiteral("moxil-demo")));
    }

    void TearDown() override
    {
        qunsetenv("MOXIL_API_BASE_URL");
        stopDevServer(server);
    }

    // The server process's environment; a test changes it to tune the demo world.
    virtual QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

    QProcess server;
    quint16 port = 0;
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
};

// The backend's "error" text of a refused request, the exception's text for another failure, "accepted"
// when the request went through.
template<typename Task> std::string refusal(Task task)
{
    try {
        awaitTask(std::move(task));
    } catch (const HttpError &error) {
        return error.body().is_object() ? error.body().value("error", std::string()) : std::string();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "accepted";
}

} // namespace moxil::test
