#pragma once

// The one controller of the right-hand panel on wide windows: the panel's page stack (replace it with a chat,
// point or map page, push a secondary page and await its result, pop, clear to the empty page) and the
// current selection (a chat key and a point id) that list rows highlight.
//
// The stack exists only while the desktop layout is on screen; without it the page operations leave the
// pages alone (replaceWith and clearPanel still store the selection and notify, pushOnTop completes at once
// with no value). changed() is emitted synchronously after each change of the selection, before any page
// changes. The chat selection also follows the pages: whenever they change, it becomes the chat of the topmost
// page marked as showing one (markShownChat, or replaceWith's page with its chat), so a chat pushed over other
// pages is highlighted like one chosen in the column, and once no page shows a chat none is highlighted.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>

namespace moxil {

class RightPanelStack;

class RightPanelController : public QObject {
    Q_OBJECT

public:
    // Created at its first use; lives for the whole process.
    static RightPanelController *instance();

    // The chat key of the conversation the panel shows.
    const std::optional<QString> &chatId() const { return m_chatId; }
    // The id (decimal text) of the point the panel shows.
    const std::optional<QString> &pointId() const { return m_pointId; }

    // The panel's page stack, or nullptr while the desktop layout is not on screen.
    RightPanelStack *panelStack() const;

    // Stores both values as the selection (a value left out stores none) and notifies; then, when the stack
    // exists, makes `page` its only page, marked as showing `chatId`. Takes ownership of `page` (deleted when
    // there is no stack).
    void replaceWith(QWidget *page, std::optional<QString> chatId = std::nullopt,
                     std::optional<QString> pointId = std::nullopt);
    // Puts `page` on top of the stack and completes with the value the page is closed with (see
    // closeRightPanelPage); completes at once with no value when there is no stack. The selection stays.
    QCoro::Task<QVariant> pushOnTop(QWidget *page);
    // Asks the stack to close its top page; refused when it is the only page or when it declines.
    void popPage();
    // Marks `page` (given to the stack, or about to be) as showing the chat with this numeric id and lets the
    // selection follow the pages.
    void markShownChat(QWidget *page, const QString &chatId);
    // Empties the selection and notifies; the pages stay.
    void clearSelection();
    // Empties the selection, notifies, then replaces the whole stack with the empty page.
    void clearPanel();

    // Called by RightPanelStack as it comes and goes.
    void attachStack(RightPanelStack *stack);
    void detachStack(RightPanelStack *stack);

signals:
    void changed();

private:
    RightPanelController() = default;
    void followShownChat();

    QPointer<RightPanelStack> m_stack;
    std::optional<QString> m_chatId;
    std::optional<QString> m_pointId;
};

} // namespace moxil
