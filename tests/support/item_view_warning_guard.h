#pragma once

// Fails the running test on Qt's warning that an item view was asked to commit or close an editor it never
// opened ("QAbstractItemView::commitData called with an editor that does not belong to this view", the same
// for closeEditor): a delegate took a widget that is no editor for one. Other messages go on as before.

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace moxil::test {

class ItemViewWarningGuard {
public:
    static void install() { s_previous = qInstallMessageHandler(&ItemViewWarningGuard::handle); }

    static bool isForeignEditorWarning(const QString &message)
    {
        return message.startsWith(QLatin1String("QAbstractItemView::"))
            && message.contains(QLatin1String("editor that does not belong to this view"));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && isForeignEditorWarning(message))
            ADD_FAILURE() << message.toStdString();
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace moxil::test
