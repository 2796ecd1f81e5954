/*
 * Builds the scrolling body of the chat info page: a header with avatar, name, level, member
 * count, username link, description, invite, notification switch and leave button, then a
 * territory map preview, an administration block and a message-lifetime row. The constructor
 * creates every widget once; setChat fills them from a Chat and its ChatActions, and the gates
 * from chatInfoGates decide which rows are visible. Each button's clicked is connected to a
 * matching member of this class, and the owner reports progress back through setLeaving,
 * setClearing and setNotificationsOn. Texts come from retranslate and colours and icons from
 * updateIcons, both rerun on the matching change events.
 */
#include "presentation/pages/chat_info/chat_info_content.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/pages/chat_info/content_button.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/map_preview/cached_info_map_widget.h"
#include "presentation/widgets/progress_indicator.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    // Falls back to a default-constructed AppLocalizations when maybeOf has none, so every text
    // lookup still gets an object.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// These colours are fixed and do not follow the theme; kGrey and kLinkBlue serve the member icon
// and the link, kRed is declared here too.
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kLinkBlue(0x1E, 0x88, 0xE5);

ContentButton *button(QWidget *parent, const QString &objectName, ContentButton::Kind kind, const char *icon)
{
    auto *b = new ContentButton(kind, parent);
    b->setObjectName(objectName);
    b->setIconName(QString::fromLatin1(icon));
    return b;
}

QLabel *label(QWidget *parent, const QString &objectName)
{
    auto *l = new QLabel(parent);
    l->setObjectName(objectName);
    // Plain text so chat names and descriptions are shown literally, never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A label that lets clicks through to the row button it sits on.
QLabel *rowLabel(QWidget *parent, const QString &objectName)
{
    QLabel *l = label(parent, objectName);
    // Presses on the text then reach the ContentButton underneath and fire its clicked.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void setPointSize(QWidget *widget, int pixels, int weight = QFont::Normal)
{
    // Sets the size in pixels, not points, together with the weight.
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

QWidget *centredSpinner(QWidget *parent, const QString &objectName, ProgressIndicator **spinner)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    // The spinner sits centred in a box with 8 px above and below; callers show and hide the box,
    // and get the spinner back through the out-parameter.
    layout->setContentsMargins(0, 8, 0, 8);
    *spinner = new ProgressIndicator(box, 28, 3);
    (*spinner)->setObjectName(objectName);
    layout->addWidget(*spinner, 0, Qt::AlignCenter);
    return box;
}

} // namespace

ChatInfoContent::ChatInfoContent(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("chatInfoContent"));
    // The inner widget follows the viewport width and the horizontal bar stays off, so long texts
    // wrap rather than scroll sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Created without a parent; it is reparented once it goes into the centring layout and
    // setWidget takes the outer widget.
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("chatInfoInner"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget(inner);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 24, 16, 0);
    headerLayout->setSpacing(0);
    // The avatar starts empty; setChat fills in colour and icon.
    m_avatar = new ChatFlagAvatar(QString(), QString(), 100, false, header);
    m_avatar->setObjectName(QStringLiteral("chatInfoAvatar"));
    headerLayout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    headerLayout->addSpacing(16);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // Stretches on both sides centre the name, level chip and member count as one group.
    nameRow->addStretch(1);
    m_name = label(header, QStringLiteral("chatInfoName"));
    setPointSize(m_name, 24, QFont::Bold);
    m_name->setWordWrap(true);
    m_name->setAlignment(Qt::AlignCenter);
    nameRow->addWidget(m_name, 0, Qt::AlignVCenter);
    m_level = label(header, QStringLiteral("chatInfoLevel"));
    setPointSize(m_level, 12, QFont::DemiBold);
    // The level chip keeps a fixed blue pill style regardless of theme.
    m_level->setStyleSheet(QStringLiteral("QLabel { color: white; background: #2196F3; border-radius: 10px;"
                                          " padding: 3px 8px; }"));
    nameRow->addWidget(m_level, 0, Qt::AlignVCenter);
    m_members = new QWidget(header);
    m_members->setObjectName(QStringLiteral("chatInfoMembers"));
    auto *membersLayout = new QHBoxLayout(m_members);
    membersLayout->setContentsMargins(0, 0, 0, 0);
    membersLayout->setSpacing(4);
    m_membersIcon = label(m_members, QStringLiteral("chatInfoMembersIcon"));
    m_membersText = label(m_members, QStringLiteral("chatInfoMembersText"));
    setPointSize(m_membersText, 13);
    membersLayout->addWidget(m_membersIcon);
    membersLayout->addWidget(m_membersText);
    nameRow->addWidget(m_members, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    headerLayout->addLayout(nameRow);

    m_link = new ContentButton(ContentButton::Kind::Row, header);
    m_link->setObjectName(QStringLiteral("chatInfoLink"));
    // The link row uses tighter margins than the default row so it hugs the text.
    m_link->rowLayout()->setContentsMargins(8, 4, 8, 4);
    m_link->rowLayout()->setSpacing(4);
    m_linkText = rowLabel(m_link, QStringLiteral("chatInfoLinkText"));
    setPointSize(m_linkText, 15);
    m_linkIcon = rowLabel(m_link, QStringLiteral("chatInfoLinkIcon"));
    m_link->rowLayout()->addWidget(m_linkText);
    m_link->rowLayout()->addWidget(m_linkIcon); // the copy mark after the text, in either direction
    headerLayout->addSpacing(10);
    headerLayout->addWidget(m_link, 0, Qt::AlignHCenter);
    connect(m_link, &ContentButton::clicked, this, &ChatInfoContent::linkClicked);

    m_description = label(header, QStringLiteral("chatInfoDescription"));
    setPointSize(m_description, 15);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    // The description can be selected and copied by mouse but not edited.
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerLayout->addSpacing(12);
    headerLayout->addWidget(m_description);

    headerLayout->addSpacing(16);
    m_invite = button(header, QStringLiteral("chatInfoInvite"), ContentButton::Kind::Filled, "person_add");
    m_invite->setColors(QColor(0x19, 0x76, 0xD2), Qt::white);
    headerLayout->addWidget(m_invite);
    connect(m_invite, &ContentButton::clicked, this, &ChatInfoContent::inviteClicked);

    headerLayout->addSpacing(12);
    m_notificationsRow = new QWidget(header);
    m_notificationsRow->setObjectName(QStringLiteral("chatInfoNotificationsRow"));
    auto *notifyLayout = new QHBoxLayout(m_notificationsRow);
    notifyLayout->setContentsMargins(0, 4, 0, 4);
    notifyLayout->setSpacing(16);
    m_notificationsIcon = label(m_notificationsRow, QStringLiteral("chatInfoNotificationsIcon"));
    notifyLayout->addWidget(m_notificationsIcon, 0, Qt::AlignVCenter);
    auto *notifyText = new QVBoxLayout;
    notifyText->setSpacing(2);
    m_notificationsTitle = label(m_notificationsRow, QStringLiteral("chatInfoNotificationsTitle"));
    setPointSize(m_notificationsTitle, 15);
    m_notificationsHint = label(m_notificationsRow, QStringLiteral("chatInfoNotificationsHint"));
    m_notificationsHint->setWordWrap(true);
    notifyText->addWidget(m_notificationsTitle);
    notifyText->addWidget(m_notificationsHint);
    notifyLayout->addLayout(notifyText, 1);
    m_notifications = new ToggleSwitch(m_notificationsRow);
    m_notifications->setObjectName(QStringLiteral("chatInfoNotificationsSwitch"));
    notifyLayout->addWidget(m_notifications, 0, Qt::AlignVCenter);
    // The switch's click is only forwarded; its checked state is set from outside through
    // setNotificationsOn.
    connect(m_notifications, &ToggleSwitch::clicked, this, &ChatInfoContent::notificationsToggled);
    headerLayout->addWidget(m_notificationsRow);

    m_leave = button(header, QStringLiteral("chatInfoLeave"), ContentButton::Kind::Danger, "exit_to_app");
    m_leaveSpinnerBox = centredSpinner(header, QStringLiteral("chatInfoLeaveSpinner"), &m_leaveSpinner);
    headerLayout->addSpacing(8);
    headerLayout->addWidget(m_leave);
    headerLayout->addWidget(m_leaveSpinnerBox);
    // The spinner box starts hidden; setLeaving and setChat swap it with the leave button.
    m_leaveSpinnerBox->hide();
    connect(m_leave, &ContentButton::clicked, this, &ChatInfoContent::leaveClicked);
    headerLayout->addSpacing(8);
    column->addWidget(header);

    // Territory preview.
    m_mapSlot = new QVBoxLayout;
    m_mapSlot->setContentsMargins(16, 0, 16, 0);
    column->addLayout(m_mapSlot);

    // Administration.
    m_admin = new QWidget(inner);
    m_admin->setObjectName(QStringLiteral("chatInfoAdmin"));
    auto *adminLayout = new QVBoxLayout(m_admin);
    adminLayout->setContentsMargins(16, 16, 16, 16);
    adminLayout->setSpacing(8);
    m_territory = button(m_admin, QStringLiteral("chatInfoTerritory"), ContentButton::Kind::Filled, "map");
    m_roles = button(m_admin, QStringLiteral("chatInfoRoles"), ContentButton::Kind::Outlined, "manage_accounts");
    m_bans = button(m_admin, QStringLiteral("chatInfoBans"), ContentButton::Kind::Outlined, "block");
    adminLayout->addWidget(m_territory);
    adminLayout->addWidget(m_roles);
    adminLayout->addWidget(m_bans);
    connect(m_territory, &ContentButton::clicked, this, &ChatInfoContent::territoryClicked);
    connect(m_roles, &ContentButton::clicked, this, &ChatInfoContent::rolesClicked);
    connect(m_bans, &ContentButton::clicked, this, &ChatInfoContent::bansClicked);
    // The divider and clear button form one block so the clear-history gate can hide both at once.
    m_clearBlock = new QWidget(m_admin);
    auto *clearLayout = new QVBoxLayout(m_clearBlock);
    clearLayout->setContentsMargins(0, 8, 0, 0);
    clearLayout->setSpacing(8);
    auto *divider = new QFrame(m_clearBlock);
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    // The divider colour is taken from the current theme when the page is built.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().outlineVariant.name()));
    divider->setObjectName(QStringLiteral("chatInfoDivider"));
    clearLayout->addWidget(divider);
    m_clear = button(m_clearBlock, QStringLiteral("chatInfoClearHistory"), ContentButton::Kind::Danger, "delete_sweep");
    m_clearSpinnerBox = centredSpinner(m_clearBlock, QStringLiteral("chatInfoClearSpinner"), &m_clearSpinner);
    m_clearSpinnerBox->hide();
    clearLayout->addWidget(m_clear);
    clearLayout->addWidget(m_clearSpinnerBox);
    connect(m_clear, &ContentButton::clicked, this, &ChatInfoContent::clearHistoryClicked);
    adminLayout->addWidget(m_clearBlock);
    column->addWidget(m_admin);

    // Message lifetime.
    auto *lifetime = new ContentButton(ContentButton::Kind::Row, inner);
    lifetime->setObjectName(QStringLiteral("chatInfoLifetime"));
    QHBoxLayout *lifetimeLayout = lifetime->rowLayout();
    m_lifetimeIcon = rowLabel(lifetime, QStringLiteral("chatInfoLifetimeIcon"));
    lifetimeLayout->addWidget(m_lifetimeIcon, 0, Qt::AlignVCenter);
    auto *lifetimeText = new QVBoxLayout;
    lifetimeText->setSpacing(2);
    m_lifetimeTitle = rowLabel(lifetime, QStringLiteral("chatInfoLifetimeTitle"));
    setPointSize(m_lifetimeTitle, 15);
    m_lifetimeSubtitle = rowLabel(lifetime, QStringLiteral("chatInfoLifetimeSubtitle"));
    m_lifetimeSubtitle->setWordWrap(true);
    lifetimeText->addWidget(m_lifetimeTitle);
    lifetimeText->addWidget(m_lifetimeSubtitle);
    lifetimeLayout->addLayout(lifetimeText, 1);
    m_lifetimeChevron = rowLabel(lifetime, QStringLiteral("chatInfoLifetimeChevron"));
    lifetimeLayout->addWidget(m_lifetimeChevron, 0, Qt::AlignVCenter);
    connect(lifetime, &ContentButton::clicked, this, &ChatInfoContent::lifetimeClicked);
    // The row is kept as m_lifetime so setChat can show or hide it by the message-lifetime gate.
    m_lifetime = lifetime;
    column->addWidget(m_lifetime);
    column->addStretch(1);

    // On a wide window the column keeps a readable width in the middle.
    inner->setMaximumWidth(760);
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("chatInfoOuter"));
    auto *centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    // Zero-stretch spacers around an inner of stretch 1: the inner widens up to its 760 px
    // maximum, and any extra width goes to the spacers equally, centring it.
    centring->addStretch(0);
    centring->addWidget(inner, 1);
    centring->addStretch(0);
    setWidget(outer);
    // Icons are painted once now so the icon labels are not blank before the first setChat.
    updateIcons();
}

void ChatInfoContent::setChat(const Chat &chat, const ChatActions &actions)
{
    m_chat = chat;
    m_actions = actions;
    // The gates are kept for later calls such as setLeaving, which rely on them without a chat.
    m_gates = chatInfoGates(chat, actions);

    m_avatar->setAvatar(chat.color, chat.icon, chat.type == Chat::directType);
    m_name->setText(chat.name);
    // The member count row hides for a count of zero or less.
    m_members->setVisible(chat.memberCount > 0);
    // A missing username and an empty one are treated the same: the link row hides.
    const bool hasUsername = chat.username && !chat.username->isEmpty();
    m_link->setVisible(hasUsername);
    m_link->setText(hasUsername ? QStringLiteral("@") + *chat.username : QString());
    // The row's visible label shows the same "@name" text that was set on the button.
    m_linkText->setText(m_link->text());
    // A description of only whitespace is hidden, but a shown one keeps its original spacing.
    const bool hasDescription = chat.description && !chat.description->trimmed().isEmpty();
    m_description->setVisible(hasDescription);
    m_description->setText(hasDescription ? *chat.description : QString());

    m_notificationsRow->setVisible(m_gates.notifications);
    // The current leaving state carries over, so a refreshed chat during a leave still shows the
    // spinner.
    m_leave->setVisible(m_gates.leave && !m_leaving);
    m_leaveSpinnerBox->setVisible(m_gates.leave && m_leaving);

    // The map preview is created on the first call, parented to the scroll area's widget and put
    // in the slot; later calls update the same widget with the chat and theme.
    if (!m_map) {
        m_map = new CachedInfoMapWidget(chat, AppTheme::isDark(), widget());
        m_map->setObjectName(QStringLiteral("chatInfoMap"));
        m_map->setFixedHeight(200);
        m_mapSlot->addWidget(m_map);
    } else {
        m_map->setChat(chat);
        m_map->setIsDark(AppTheme::isDark());
    }

    m_admin->setVisible(m_gates.administration);
    m_territory->setVisible(m_gates.territory);
    m_roles->setVisible(m_gates.roles);
    m_bans->setVisible(m_gates.bans);
    m_clearBlock->setVisible(m_gates.clearHistory);
    m_lifetime->setVisible(m_gates.messageLifetime);
    // Both rerun because the level, member count, lifetime text and lifetime icon depend on the
    // new chat.
    retranslate();
    updateIcons();
}

void ChatInfoContent::setNotificationsOn(bool on)
{
    m_notifications->setChecked(on);
}

void ChatInfoContent::setLeaving(bool leaving)
{
    m_leaving = leaving;
    // Still gated: when leaving is not allowed neither the button nor the spinner shows.
    m_leave->setVisible(m_gates.leave && !leaving);
    m_leaveSpinnerBox->setVisible(m_gates.leave && leaving);
}

void ChatInfoContent::setClearing(bool clearing)
{
    m_clearing = clearing;
    // Not gated here; whether any of this shows is decided by the clear block's visibility in
    // setChat.
    m_clear->setVisible(!clearing);
    m_clearSpinnerBox->setVisible(clearing);
}

void ChatInfoContent::changeEvent(QEvent *event)
{
    // Language changes redo texts; palette and direction changes redo colours and icons.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        updateIcons(); // the chevron points the way the row reads
    QScrollArea::changeEvent(event);
}

void ChatInfoContent::retranslate()
{
    const AppLocalizations l10n = texts();
    m_level->setText(l10n.chatLevelShort(m_chat.level));
    m_membersText->setText(l10n.membersCount(m_chat.memberCount));
    m_invite->setLabel(l10n.inviteFriendTitle());
    m_notificationsTitle->setText(l10n.notificationsLabel());
    m_notificationsHint->setText(l10n.notificationsHint());
    m_leave->setLabel(l10n.leaveChat());
    m_territory->setLabel(l10n.manageTerritory());
    m_roles->setLabel(l10n.manageRoles());
    m_bans->setLabel(l10n.bannedUsers());
    m_clear->setLabel(l10n.clearChatHistory());
    m_lifetimeTitle->setText(l10n.messageLifetime());
    m_lifetimeSubtitle->setText(
        m_chat.messageTtlDays != 0 ? l10n.messageLifetimeDays(m_chat.messageTtlDays) : l10n.messageLifetimeInfinite());
}

void ChatInfoContent::updateIcons()
{
    const qreal dpr = devicePixelRatioF();
    // Text colours go through per-label style sheets built from the current theme, so they must be
    // reset here on each palette change.
    const ColorScheme &scheme = AppTheme::current();
    const QColor muted = scheme.onSurfaceVariant;
    // The member icon keeps the fixed grey while the member text takes the theme's muted colour.
    m_membersIcon->setPixmap(materialPixmap(QStringLiteral("people"), kGrey, 16, dpr));
    m_membersText->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    m_linkIcon->setPixmap(materialPixmap(QStringLiteral("content_copy"), kLinkBlue, 16, dpr));
    m_linkText->setStyleSheet(QStringLiteral("color: %1;").arg(kLinkBlue.name()));
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    m_notificationsIcon->setPixmap(materialPixmap(QStringLiteral("notifications"), muted, 24, dpr));
    m_notificationsHint->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    // The icon matches the subtitle: a timer when a lifetime is set, the infinity mark when it is
    // 0.
    m_lifetimeIcon->setPixmap(materialPixmap(
        m_chat.messageTtlDays != 0 ? QStringLiteral("timer") : QStringLiteral("all_inclusive"), muted, 24, dpr));
    m_lifetimeTitle->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurface.name()));
    m_lifetimeSubtitle->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    // The chevron points toward the trailing side, left in right-to-left layouts.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_lifetimeChevron->setPixmap(
        materialPixmap(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), muted, 24, dpr));
}

} // namespace moxil
