// Opening a conversation whose cache holds 100,000 messages: the time from the first event to the state
// holder until its first page is painted in the message list, and the process's memory after opening.
//
// The cache file is filled once (100,000 messages of one chat over ten days, a quarter of them replies, every
// seventh with reactions). Each run creates a fresh ChatBloc over the cache and a fresh 1280 x 800 message list,
// adds the initial load and waits until the first ChatLoaded state is on screen (the list painted into an
// image). The backend points at a closed loopback port, so the network fetch fails at once and does not count;
// the chat information lookup of the full page is left out for the same reason. Ten runs; prints the median,
// minimum and maximum, then the resident and peak memory (VmRSS, VmHWM) after the runs.

#include "core/db/database_paths.h"
#include "core/utils/exit_joined_pools.h"
#include "presentation/app/app_entry.h"
#include "presentation/shell/injection_container.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "data/sync/dm_repository.h"
#include "domain/usecases/get_chat_messages_usecase.h"
#include "domain/usecases/send_message_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_bloc.h"
#include "presentation/pages/chat/message_list/message_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace moxil;

namespace {

long statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

template<typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void fill(LocalDatabase &db, int count)
{
    const std::int64_t now = DateTime::now().micros();
    const std::int64_t span = 10LL * 24 * 3600 * 1000000;
    QList<Message> batch;
    for (int i = 0; i < count; ++i) {
        Message m;
        m.id = QString::number(100000 + i);
        m.chatId = QStringLiteral("1");
        m.senderId = 2 + i % 7;
        m.content = i % 4 == 1
            ? QStringLiteral("> @user%1: an earlier line of the chat\nReply number %2").arg(i % 7).arg(i)
            : QStringLiteral("Message %1 of the long chat, with some words to wrap.").arg(i);
        m.sentAt = DateTime::fromMicros(now - span + span / count * i, true);
        m.expiresAt = DateTime::fromMicros(now + span * 3, true);
        MessageSender sender;
        sender.id = m.senderId;
        sender.name = QStringLiteral("User %1").arg(m.senderId);
        sender.username = QStringLiteral("user%1").arg(m.senderId);
        m.sender = sender;
        if (i % 7 == 0)
            m.reactions = { MessageReaction { m.id, QStringLiteral("3"), QStringLiteral("👍"), m.sentAt } };
        batch << m;
        if (batch.size() == 5000) {
            run(db.insertMessages(batch));
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        run(db.insertMessages(batch));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MOXIL_API_BASE_URL", "http://127.0.0.1:9/api");
    QApplication app(argc, argv);
    AppLocalizations::load(QStringLiteral("en"));
    QTemporaryDir dir;
    setDatabasesDirectory(dir.path());
    auto database = std::make_unique<LocalDatabase>();
    run(database->init());
    constexpr int messages = 100000;
    fill(*database, messages);
    registerServices(sl, *database);
    std::fprintf(stdout, "cache filled with %d messages; RSS %ld kB\n", messages, statusKb("VmRSS:"));

    constexpr int runs = 10;
    std::vector<double> millis;
    for (int r = 0; r < runs; ++r) {
        QWidget window;
        window.resize(1280, 800);
        auto *view = new MessageListView(&window);
        view->setGeometry(0, 0, 1280, 800);
        view->setCurrentUserId(2);
        window.show();
        auto bloc = std::make_unique<ChatBloc>(QStringLiteral("1"), sl.get<DmRepository>(),
            sl.get<GetChatMessagesUsecase>(), false, *database, sl.get<SendMessageUsecase>());
        QEventLoop loop;
        QElapsedTimer clock;
        double elapsed = -1;
        QObject::connect(bloc.get(), &BlocBase::stateChanged, &loop, [&] {
            if (elapsed >= 0 || !bloc->is<ChatLoaded>())
                return;
            view->setMessages(std::get<ChatLoaded>(bloc->state()).messages);
            QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
            window.render(&frame);
            elapsed = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        clock.start();
        bloc->add(LoadChatMessagesEvent {});
        loop.exec();
        if (elapsed < 0) {
            std::fprintf(stderr, "the first page never arrived\n");
            return 1;
        }
        millis.push_back(elapsed);
        bloc->close();
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
    }
    std::sort(millis.begin(), millis.end());
    std::fprintf(stdout, "first painted page: median %.2f ms (min %.2f, max %.2f) over %d runs\n", millis[runs / 2],
        millis.front(), millis.back(), runs);
    std::fprintf(stdout, "after opening: RSS %ld kB, peak %ld kB\n", statusKb("VmRSS:"), statusKb("VmHWM:"));
    appShutdown();
    moxil::joinExitJoinedPools();
    return 0;
}
