// moxil-devserver: the backend stand-in on 127.0.0.1 with the demo account and demo data, for running the app
// locally (scripts/run) and for the tools tests.
//
//   moxil-devserver [--port N] [--no-funds] [--unverified-email]
//     --port N      N defaults to 8787; 0 takes a free port.
//     --no-funds    the demo wallet is empty and refuses every payment, check-ins included ("insufficient
//                   funds"), to see the shortage dialogs.
//     --unverified-email  the demo account's e-mail address counts as unconfirmed, so founding a chat is
//                   refused with "email_not_verified".
//
// The first line on standard output names the chosen port: "moxil-devserver listening on 127.0.0.1:<port>".

#include "demo_world.h"
#include "dev_server.h"

#include "support/fake_backend.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    // Tiles are drawn with QPainter, whose text needs a GUI application, but the server never shows a window:
    // it needs no display, whatever platform the caller's environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("moxil-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Moxil backend stand-in with a demo account and demo data."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Port on 127.0.0.1 (default 8787; 0 takes a free port)."), QStringLiteral("N"),
        QStringLiteral("8787"));
    parser.addOption(portOption);
    const QCommandLineOption noFundsOption(
        QStringLiteral("no-funds"), QStringLiteral("The demo wallet is empty and refuses every payment and check-in."));
    parser.addOption(noFundsOption);
    const QCommandLineOption unverifiedOption(QStringLiteral("unverified-email"),
        QStringLiteral("The demo account's e-mail address is not confirmed; founding a chat is refused."));
    parser.addOption(unverifiedOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "moxil-devserver: --port must be a number from 0 to 65535\n");
        return 2;
    }

    std::unique_ptr<moxil::devserver::DevServer> server;
    try {
        server = std::make_unique<moxil::devserver::DevServer>(quint16(port));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "moxil-devserver: %s\n", error.what());
        return 1;
    }

    using moxil::devserver::DemoWorld;
    server->world().setNoFunds(parser.isSet(noFundsOption));
    if (parser.isSet(unverifiedOption)) {
        if (auto *account = server->backend().accountByEmail(QString::fromLatin1(DemoWorld::demoEmail)))
            account->user["email_verified"] = false;
    }
    std::printf("moxil-devserver listening on 127.0.0.1:%u\n", unsigned(server->port()));
    std::printf("  MOXIL_API_BASE_URL=%s\n", qPrintable(server->apiBaseUrl()));
    std::printf("  MOXIL_TILE_URL=%s\n", qPrintable(server->tileUrlTemplate()));
    std::printf("  demo account: %s / %s (%s)\n", DemoWorld::demoEmail, DemoWorld::demoPassword, DemoWorld::demoName);
    std::fflush(stdout);

    const int code = app.exec();
    server.reset();
    return code;
}
