#include "presentation/navigation/right_panel_controller.h"

#include "presentation/navigation/right_panel_placeholder.h"
#include "presentation/navigation/right_panel_stack.h"

#include <QCoroFuture>

namespace moxil {

namespace {

const char *const shownChatProperty = "moxilShownChat";

} // namespace

RightPanelController *RightPanelController::instance()
{
    static auto *controller = new RightPanelController();
    return controller;
}

RightPanelStack *RightPanelController::panelStack() const
{
    return m_stack;
}

void RightPanelController::replaceWith(QWidget *page, std::optional<QString> chatId, std::optional<QString> pointId)
{
    m_chatId = std::move(chatId);
    m_pointId = std::move(pointId);
    emit changed();
    if (!page)
        return;
    // The page shows the chat it is selected with, so the selection follows it like any marked page.
    if (m_chatId)
        page->setProperty(shownChatProperty, *m_chatId);
    if (m_stack)
        m_stack->replaceAll(page);
    else
        delete page;
}

QCoro::Task<QVariant> RightPanelController::pushOnTop(QWidget *page)
{
    if (!m_stack) {
        delete page;
        co_return QVariant();
    }
    const QFuture<QVariant> result = m_stack->push(page)->result();
    // The route always completes its result, also when it is discarded with the panel.
    co_return co_await result;
}

void RightPanelController::popPage()
{
    if (m_stack)
        m_stack->maybePop();
}

void RightPanelController::markShownChat(QWidget *page, const QString &chatId)
{
    page->setProperty(shownChatProperty, chatId);
    followShownChat();
}

void RightPanelController::followShownChat()
{
    if (!m_stack)
        return;
    const QList<QWidget *> pages = m_stack->pages();
    for (auto page = pages.crbegin(); page != pages.crend(); ++page) {
        const QVariant chat = *page ? (*page)->property(shownChatProperty) : QVariant();
        if (!chat.isValid())
            continue;
        if (m_chatId != chat.toString()) {
            m_chatId = chat.toString();
            emit changed();
        }
        return;
    }
    // No page left shows a chat (the chat opened over a profile was closed): nothing is highlighted.
    if (m_chatId) {
        m_chatId.reset();
        emit changed();
    }
}

void RightPanelController::clearSelection()
{
    m_chatId.reset();
    m_pointId.reset();
    emit changed();
}

void RightPanelController::clearPanel()
{
    m_chatId.reset();
    m_pointId.reset();
    emit changed();
    if (m_stack)
        m_stack->replaceAll(new RightPanelPlaceholder(RightPanelPlaceholder::Kind::empty));
}

void RightPanelController::attachStack(RightPanelStack *stack)
{
    m_stack = stack;
    connect(stack, &RightPanelStack::pagesChanged, this, &RightPanelController::followShownChat);
}

void RightPanelController::detachStack(RightPanelStack *stack)
{
    if (m_stack == stack)
        m_stack = nullptr;
}

} // namespace moxil
