#pragma once

// Test helpers for the state holders: QString printing for gtest, and a capture of debug lines, so a test
// can wait for a handler's logged failure instead of guessing how long a reply takes.

#include <QString>
#include <QStringList>
#include <QTest>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace moxil::test {

class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        s_previous = m_previous;
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static int count(const QString &part) { return int(s_lines.filter(part).size()); }
    // Waits until `times` lines containing `part` were written.
    static bool waitFor(const QString &part, int times = 1)
    {
        return QTest::qWaitFor([&] { return count(part) >= times; }, 5000);
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace moxil::test
