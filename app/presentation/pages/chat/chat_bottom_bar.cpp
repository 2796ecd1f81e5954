/*
 * Shows one of five stacked pages, chosen from the user's ChatActions. The constructor builds
 * every page once and then applies ChatActions::guest(). After that, each setActions call stores
 * the rights, picks a page with chooseBottomBar, refreshes the texts and switches the stack.
 * retranslate reads the stored m_actions, so it has to run after they are replaced. setJoining
 * only swaps the join button for its spinner and leaves the current page alone.
 */
#include "presentation/pages/chat/chat_bottom_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/themed_icon_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Falls back to a default-constructed AppLocalizations when maybeOf() holds no value, so the texts
// are always filled in.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

QLabel *iconLabel(const QString &name, ThemeRole role, int size, QWidget *parent)
{
    QLabel *label = themedIconLabel(name, role, size, parent, false);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The checks run in a fixed order and the first one that matches wins. For example, isBanned with
// canWrite still gives banned. With canWrite and canJoin both false, the role "guest" gives none
// and any other role gives readOnly. Only when none of those apply and canJoin is true does the
// join page come up.
ChatBottomBarKind chooseBottomBar(const ChatActions &actions)
{
    if (actions.isBanned)
        return ChatBottomBarKind::banned;
    if (actions.canWrite)
        return ChatBottomBarKind::composer;
    if (!actions.canJoin)
        return actions.role == QStringLiteral("guest") ? ChatBottomBarKind::none : ChatBottomBarKind::readOnly;
    return ChatBottomBarKind::join;
}

ChatBottomBar::ChatBottomBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatBottomBar"));
    m_stack = new QStackedLayout(this);

    // A page with zero height for the none case, so the stack always has a widget to show.
    m_empty = new QWidget(this);
    m_empty->setFixedHeight(0);
    m_stack->addWidget(m_empty);

    m_banned = new QWidget(this);
    m_banned->setObjectName(QStringLiteral("bannedBar"));
    // WA_StyledBackground lets the #bannedBar background from restyle paint on a plain QWidget;
    // the same applies to the read-only and join bars.
    m_banned->setAttribute(Qt::WA_StyledBackground, true);
    auto *bannedLayout = new QVBoxLayout(m_banned);
    bannedLayout->setContentsMargins(16, 12, 16, 12);
    bannedLayout->setSpacing(4);
    bannedLayout->addWidget(iconLabel(QStringLiteral("block"), &ColorScheme::error, 32, m_banned));
    m_banReason = new QLabel(m_banned);
    m_banReason->setObjectName(QStringLiteral("banReason"));
    m_banReason->setTextFormat(Qt::PlainText);
    m_banReason->setWordWrap(true);
    m_banReason->setAlignment(Qt::AlignCenter);
    bannedLayout->addWidget(m_banReason);
    m_banExpires = new QLabel(m_banned);
    m_banExpires->setObjectName(QStringLiteral("banExpires"));
    m_banExpires->setTextFormat(Qt::PlainText);
    m_banExpires->setAlignment(Qt::AlignCenter);
    bannedLayout->addWidget(m_banExpires);
    m_stack->addWidget(m_banned);

    m_readOnly = new QWidget(this);
    m_readOnly->setObjectName(QStringLiteral("readOnlyBar"));
    m_readOnly->setAttribute(Qt::WA_StyledBackground, true);
    auto *readOnlyLayout = new QHBoxLayout(m_readOnly);
    readOnlyLayout->setContentsMargins(16, 14, 16, 14);
    readOnlyLayout->addStretch(1);
    readOnlyLayout->addWidget(iconLabel(QStringLiteral("lock"), &ColorScheme::onSurfaceVariant, 16, m_readOnly));
    m_readOnlyText = new QLabel(m_readOnly);
    readOnlyLayout->addWidget(m_readOnlyText);
    readOnlyLayout->addStretch(1);
    m_stack->addWidget(m_readOnly);

    m_join = new QWidget(this);
    m_join->setObjectName(QStringLiteral("joinBar"));
    m_join->setAttribute(Qt::WA_StyledBackground, true);
    auto *joinLayout = new QHBoxLayout(m_join);
    joinLayout->setContentsMargins(16, 10, 16, 10);
    // Starts with an empty label; retranslate sets the text.
    m_joinButton = new IconLabelButton(QString(), m_join);
    m_joinButton->setObjectName(QStringLiteral("joinChatButton"));
    m_joinButton->setIcon(materialIcon(QStringLiteral("login"), &ColorScheme::onPrimary, 18));
    m_joinButton->setCursor(Qt::PointingHandCursor);
    m_joinButton->setMinimumHeight(40);
    connect(m_joinButton, &QPushButton::clicked, this, &ChatBottomBar::joinRequested);
    joinLayout->addWidget(m_joinButton, 1);
    // Hidden until setJoining(true) swaps it in for the join button.
    m_joinSpinner = new ProgressIndicator(m_join, 24, 3.0);
    m_joinSpinner->setObjectName(QStringLiteral("joinSpinner"));
    m_joinSpinner->hide();
    joinLayout->addWidget(m_joinSpinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_join);

    // Built once and kept for the bar's lifetime, so switching away from the composer and back
    // keeps whatever was typed.
    m_composer = new ChatComposer(this);
    m_stack->addWidget(m_composer);

    keepThemed(this, [this] { restyle(); });
    retranslate();
    // The first page shown comes from chooseBottomBar on the guest rights, not from the stack's
    // first page.
    setActions(ChatActions::guest());
}

void ChatBottomBar::restyle()
{
    const ColorScheme &scheme = AppTheme::current();
    // Each rule is scoped to its widget's object name, so the labels inside do not also get the
    // container's background and border.
    m_banned->setStyleSheet(QStringLiteral("#bannedBar { background: %1; }").arg(scheme.errorContainer.name()));
    m_banReason->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(scheme.error.name()));
    m_banExpires->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.error.name()));
    m_readOnly->setStyleSheet(QStringLiteral("#readOnlyBar { background: %1; border-top: 1px solid %2; }")
                                  .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
    m_readOnlyText->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.onSurfaceVariant.name()));
    m_join->setStyleSheet(QStringLiteral("#joinBar { background: %1; border-top: 1px solid %2; }")
                              .arg(scheme.surface.name(), scheme.outlineVariant.name()));
}

void ChatBottomBar::retranslate()
{
    const AppLocalizations l10n = texts();
    m_readOnlyText->setText(l10n.chatReadOnly());
    m_joinButton->setText(l10n.joinChat());
    // A non-empty ban reason from the rights is shown as given. If it is missing or empty, the
    // generic banned text is used instead.
    m_banReason->setText(
        m_actions.banReason && !m_actions.banReason->isEmpty() ? *m_actions.banReason : l10n.bannedFromChat());
    m_banExpires->setText(m_actions.banExpires ? l10n.banExpires(*m_actions.banExpires) : QString());
    // The expiry label takes no space when there is no expiry date.
    m_banExpires->setVisible(m_actions.banExpires.has_value());
}

void ChatBottomBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// The rights are stored before retranslate runs, because the ban texts are built from m_actions.
void ChatBottomBar::setActions(const ChatActions &actions)
{
    m_actions = actions;
    m_kind = chooseBottomBar(actions);
    retranslate();
    QWidget *shown = m_empty;
    switch (m_kind) {
    case ChatBottomBarKind::none:
        shown = m_empty;
        break;
    case ChatBottomBarKind::banned:
        shown = m_banned;
        break;
    case ChatBottomBarKind::composer:
        shown = m_composer;
        break;
    case ChatBottomBarKind::readOnly:
        shown = m_readOnly;
        break;
    case ChatBottomBarKind::join:
        shown = m_join;
        break;
    }
    m_stack->setCurrentWidget(shown);
    // The stack takes the height of its tallest page; only the shown one counts.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        // Only the visible page keeps a Preferred vertical policy. For example, after switching
        // from the composer to the join page, the hidden composer stops holding the bar at its
        // taller height.
        page->setSizePolicy(QSizePolicy::Preferred, page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    // In the none case the whole bar is hidden as well, so its parent layout gives it no space.
    setVisible(m_kind != ChatBottomBarKind::none);
    // Makes the parent layout ask again for the size hint, which changed with the page and the
    // policies.
    updateGeometry();
}

// Only changes the join page; it has no visible effect while another page is shown.
void ChatBottomBar::setJoining(bool joining)
{
    m_joinButton->setVisible(!joining);
    m_joinSpinner->setVisible(joining);
}

} // namespace moxil
