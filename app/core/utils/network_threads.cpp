#include "core/utils/network_threads.h"

#include <QDir>
#include <QFile>

namespace moxil {

int liveNetworkThreads()
{
#ifdef Q_OS_LINUX
    // Qt names the thread "QNetworkAccessManager thread"; the system keeps the first 15 bytes of a thread's name.
    static const QByteArray name = QByteArrayLiteral("QNetworkAccessManager thread").left(15);
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
#else
    return 0;
#endif
}

} // namespace moxil
