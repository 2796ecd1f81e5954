/*
 * Builds a chat's top bar: a back button, a focusable title area with avatar, name and member
 * count, and action buttons shown according to the chat kind and the user's rights. setChat and
 * setActions store their state, then call updateVisibility. retranslate refills the tooltips and
 * the count whenever the language changes. Title clicks and key presses pass through eventFilter
 * and emit titleClicked. Back either steps the right-hand panel back or emits backRequested,
 * chosen by m_onPanel, which is set on show.
 */
#include "presentation/pages/chat/chat_app_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// When no localizations are available, a default-constructed AppLocalizations is used instead.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

// Any single right shows the moderation button; with every right false it is hidden.
bool hasModerationRights(const ChatActions &a)
{
    return a.canDeleteMessages || a.canPinMessages || a.canBlockUsers || a.canRemoveUsers || a.canManageRoles
        || a.canManageBanned;
}

ChatAppBar::ChatAppBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatAppBar"));
    setFixedHeight(56);
    setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);

    // Created with an empty icon name, then given the back arrow right away.
    m_back = action(QStringLiteral("chatBackButton"), QString());
    m_back->setIcon(backArrowIcon(&ColorScheme::onSurfaceVariant));
    connect(m_back, &QToolButton::clicked, this, [this] {
        // m_onPanel is set in showEvent, so the choice is made when the click happens.
        if (m_onPanel)
            takePanelBackStep(this);
        else
            emit backRequested();
    });
    // Stays hidden until showEvent decides whether it appears.
    m_back->hide();
    layout->addWidget(m_back);

    m_titleButton = new QWidget(this);
    m_titleButton->setObjectName(QStringLiteral("chatTitleButton"));
    m_titleButton->setCursor(Qt::PointingHandCursor);
    m_titleButton->setFocusPolicy(Qt::StrongFocus); // Enter or Space opens what a click opens
    // The filter makes this plain widget act as a button for both the mouse and the keyboard.
    m_titleButton->installEventFilter(this);
    auto *titleLayout = new QHBoxLayout(m_titleButton);
    titleLayout->setContentsMargins(4, 0, 4, 0);
    titleLayout->setSpacing(8);
    // A placeholder avatar, replaced by setChat.
    m_avatar = new ChatFlagAvatar(QStringLiteral("#007AFF"), QString(), 28, false, m_titleButton);
    m_avatar->setObjectName(QStringLiteral("chatAvatar"));
    // The children let mouse events pass through, so presses land on the title area and reach the
    // filter.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLayout->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch(1);
    m_title = new ElidedLabel(m_titleButton);
    m_title->setObjectName(QStringLiteral("chatTitle"));
    // The Ignored policy lets the layout give the title less than its text width, so a long name
    // does not widen the bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_subtitle = new QLabel(m_titleButton);
    m_subtitle->setObjectName(QStringLiteral("chatSubtitle"));
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    // The stretches above and below centre the title and subtitle vertically.
    texts->addStretch(1);
    titleLayout->addLayout(texts, 1);
    layout->addWidget(m_titleButton, 1);

    m_help = action(QStringLiteral("chatHelpButton"), QStringLiteral("help_outline"));
    connect(m_help, &QToolButton::clicked, this, &ChatAppBar::helpClicked);
    layout->addWidget(m_help);
    m_leaderboard = action(QStringLiteral("chatLeaderboardButton"), QStringLiteral("emoji_events"));
    connect(m_leaderboard, &QToolButton::clicked, this, &ChatAppBar::leaderboardClicked);
    layout->addWidget(m_leaderboard);
    m_moderation = action(QStringLiteral("chatModerationButton"), QStringLiteral("shield"));
    connect(m_moderation, &QToolButton::clicked, this, &ChatAppBar::moderationClicked);
    layout->addWidget(m_moderation);
    m_block = action(QStringLiteral("chatBlockButton"), QStringLiteral("block"));
    connect(m_block, &QToolButton::clicked, this, &ChatAppBar::blockClicked);
    layout->addWidget(m_block);
    m_info = action(QStringLiteral("chatInfoButton"), QStringLiteral("info_outline"));
    connect(m_info, &QToolButton::clicked, this, &ChatAppBar::infoClicked);
    layout->addWidget(m_info);

    // The callback re-reads the current scheme, so both style sheets get the theme's colours each
    // time it runs.
    keepThemed(this, [this] {
        const ColorScheme &scheme = AppTheme::current();
        setStyleSheet(QStringLiteral("#chatAppBar { background: %1; border-bottom: 1px solid %2; }")
                          .arg(scheme.surface.name(), scheme.outlineVariant.name()));
        m_subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
    });
    retranslate();
    updateVisibility();
}

QToolButton *ChatAppBar::action(const QString &name, const QString &icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, &ColorScheme::onSurfaceVariant, 24));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void ChatAppBar::retranslate()
{
    const AppLocalizations l10n = texts();
    m_help->setToolTip(l10n.helpTooltip());
    m_leaderboard->setToolTip(l10n.leaderboard());
    m_moderation->setToolTip(l10n.moderation());
    m_block->setToolTip(l10n.block());
    m_info->setToolTip(l10n.chatInfoTitle());
    // With a count of zero the subtitle text is left as it was; updateVisibility hides it in that
    // case.
    if (m_memberCount > 0)
        m_subtitle->setText(l10n.membersCount(m_memberCount));
}

void ChatAppBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
    QWidget::changeEvent(event);
}

void ChatAppBar::alignTexts()
{
    // The title follows the page's direction, not its own script's: a Latin name sits by the avatar in Arabic.
    const Qt::Alignment side
        = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    m_title->setAlignment(side | Qt::AlignVCenter);
    m_subtitle->setAlignment(side | Qt::AlignVCenter);
}

void ChatAppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    alignTexts();
    // Inside the right-hand panel the bar shows the panel's back step beside the title, when there is one.
    if (!m_onPanel)
        m_onPanel = drawPanelBackStep(this, [this](bool shown) { m_back->setVisible(shown); });
    // Outside the panel, the back button is always shown.
    if (!m_onPanel)
        m_back->setVisible(true);
}

bool ChatAppBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleButton && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the area emits, so a press dragged out of it does
        // nothing. Every release on the area is consumed, whatever the button.
        if (mouse->button() == Qt::LeftButton && m_titleButton->rect().contains(mouse->position().toPoint()))
            emit titleClicked();
        return true;
    }
    if (watched == m_titleButton && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return, Enter and Space emit and are consumed; other keys go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit titleClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatAppBar::setChat(
    const QString &name, const QString &icon, const QString &color, qint64 memberCount, bool isDirect)
{
    m_name = name;
    m_memberCount = memberCount;
    m_isDirect = isDirect;
    m_avatar->setAvatar(color, icon, false);
    m_title->setText(name);
    m_title->setToolTip(name);
    // Refreshes the subtitle with the new member count.
    retranslate();
    updateVisibility();
}

void ChatAppBar::setActions(const ChatActions &actions)
{
    m_actions = actions;
    updateVisibility();
}

QString ChatAppBar::title() const
{
    return m_name;
}

void ChatAppBar::updateVisibility()
{
    // A direct chat shows block and hides the subtitle, leaderboard, moderation and info. A group
    // of 12 where the user may pin messages shows the subtitle, leaderboard, moderation and info,
    // but not block. Help is never hidden here.
    m_subtitle->setVisible(!m_isDirect && m_memberCount > 0);
    m_leaderboard->setVisible(!m_isDirect);
    m_moderation->setVisible(!m_isDirect && hasModerationRights(m_actions));
    m_block->setVisible(m_isDirect);
    m_info->setVisible(!m_isDirect);
}

} // namespace moxil
