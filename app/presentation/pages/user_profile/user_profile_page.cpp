/*
 * Shows another user's public profile: a tinted header with avatar, name and username, an optional
 * bio, and, when a user id is known, a direct-message button, a reputation section and lists of
 * the user's public chats and points. The constructor builds the fixed part and starts _load in
 * the background. Once both requests finish, rebuildLists fills the lists container. Choosing a
 * tag chip sets the filter and calls rebuildLists again, which replaces every row and chip. The
 * direct-message button's visibility is recomputed on every show from the signed-in user, and
 * tapping a chat, a point or the button navigates through the router helpers.
 */
#include "presentation/pages/user_profile/user_profile_page.h"
#include "core/utils/log_categories.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/profile/accounts_navigation.h"
#include "presentation/pages/profile/clickable_card.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/pages/user_profile/user_reputation_section.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/point_marker_widget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace moxil {

namespace {

// This colour is used when the user has no avatar colour, and it is passed as the fallback to
// hexToColorOr.
const QColor kBlueGrey(0x60, 0x7D, 0x8B);

QColor headerColor(const std::optional<QString> &text)
{
    return text ? hexToColorOr(*text, kBlueGrey) : kBlueGrey;
}

// The heading's side margins match the 16 px insets of the list rows.
QLabel *listHeading(QWidget *parent, CatalogueText text)
{
    auto *label = sectionTitle(parent, text);
    label->setContentsMargins(16, 8, 16, 4);
    return label;
}

} // namespace

UserProfilePage::UserProfilePage(UserProfileInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("userProfilePage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(QStringLiteral("@") + m_in.username, QStringLiteral("userProfile"), this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(12);

    // The avatar gets the colour at full strength, while the header background gets it at 12%
    // opacity.
    const QColor colour = headerColor(m_in.avatarColor);
    auto *header = new QWidget(content);
    header->setObjectName(QStringLiteral("userProfileHeader"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    QColor tint = colour;
    tint.setAlphaF(0.12);
    palette.setColor(QPalette::Window, tint);
    header->setPalette(palette);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 32, 16, 32);
    headerColumn->setSpacing(6);
    auto *avatar = new AvatarCircle(52, 70, 52, header);
    avatar->setObjectName(QStringLiteral("userProfileAvatar"));
    avatar->setColor(colour);
    avatar->setEmoji(m_in.avatarEmoji);
    headerColumn->addWidget(avatar, 0, Qt::AlignHCenter);
    auto *name = new QLabel(shownName(), header);
    name->setObjectName(QStringLiteral("userProfileName"));
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    setFontPx(name, 24, QFont::Bold);
    headerColumn->addWidget(name);
    auto *username = new QLabel(QStringLiteral("@") + m_in.username, header);
    username->setObjectName(QStringLiteral("userProfileUsername"));
    username->setTextFormat(Qt::PlainText);
    username->setAlignment(Qt::AlignCenter);
    setFontPx(username, 16);
    username->setStyleSheet(QStringLiteral("color: #757575;"));
    headerColumn->addWidget(username);
    column->addWidget(header);

    // A bio that is absent or empty shows neither the "about" heading nor the text.
    if (m_in.bio && !m_in.bio->isEmpty()) {
        auto *about = new QLabel(content);
        about->setContentsMargins(16, 0, 16, 0);
        setFontPx(about, 13, QFont::DemiBold);
        about->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        keepTranslated(about, [about] { about->setText(currentTexts().aboutSection()); });
        column->addWidget(about);
        auto *bio = new QLabel(*m_in.bio, content);
        bio->setObjectName(QStringLiteral("userProfileBio"));
        bio->setTextFormat(Qt::PlainText);
        bio->setWordWrap(true);
        bio->setContentsMargins(16, 0, 16, 0);
        setFontPx(bio, 15);
        column->addWidget(bio);
    }

    // Everything that needs the user id (button, reputation section, lists) is built only when the
    // id is known; without it the lists container stays empty.
    if (m_in.userId) {
        auto *dm = new IconLabelButton(QString(), content);
        dm->setObjectName(QStringLiteral("dm_button"));
        dm->setIcon(materialIcon(QStringLiteral("message"), Qt::white, 20));
        dm->setCursor(Qt::PointingHandCursor);
        keepTranslated(dm, [dm] { dm->setText(currentTexts().sendDirectMessage()); });
        connect(dm, &QPushButton::clicked, this, &UserProfilePage::openDirectChat);
        auto *dmRow = new QHBoxLayout;
        dmRow->setContentsMargins(16, 0, 16, 0);
        dmRow->addWidget(dm);
        column->addLayout(dmRow);
        // The button is kept so showEvent can toggle it. It starts visible and is corrected on the
        // first show.
        m_dmButton = dm;
        column->addWidget(new UserReputationSection(*m_in.userId, m_in.fromChatId, m_in.fromChatName, content));
    }

    auto *lists = new QWidget(content);
    m_listsLayout = new QVBoxLayout(lists);
    m_listsLayout->setContentsMargins(0, 0, 0, 0);
    m_listsLayout->setSpacing(4);
    column->addWidget(lists);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scrollingBody(this, content, QStringLiteral("userProfileScroll")), 1);

    // Loading starts once, at construction, and only with a user id, because _load dereferences
    // it.
    if (m_in.userId)
        startDetached(_load(), QStringLiteral("User profile lists"));
}

QString UserProfilePage::shownName() const
{
    // An absent or empty name falls back to the username, so name "" with username "abc" shows
    // "abc".
    return m_in.name && !m_in.name->isEmpty() ? *m_in.name : m_in.username;
}

bool UserProfilePage::showsDirectMessage() const
{
    if (!m_in.userId)
        return false;
    // Without an AuthBloc, or in any state other than Authenticated, signedIn is null and the
    // button is hidden.
    const AuthBloc *auth = lookup<AuthBloc>(this);
    const auto *signedIn = auth ? std::get_if<Authenticated>(&auth->state()) : nullptr;
    // Nobody to write from when signed out, and no chat with oneself.
    return signedIn && signedIn->user.id != *m_in.userId;
}

void UserProfilePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Visibility is rechecked on every show because the signed-in user can change while the page
    // exists.
    if (m_dmButton)
        m_dmButton->setVisible(showsDirectMessage());
}

QCoro::Task<void> UserProfilePage::_load()
{
    // The QPointer lets the coroutine notice that the page was deleted while it waited.
    QPointer<UserProfilePage> alive(this);
    // The page's own client: every instance adds the bearer token and drops it on a 401 itself.
    auto api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the user profile page")));
    try {
        // Both tasks are created before either one is awaited, so the points request does not have
        // to finish before the chats request is made.
        auto pointsTask = api->getPointsByUserId(*m_in.userId);
        auto chatsTask = api->getUserPublicChats(*m_in.userId);
        QList<Point> points = co_await std::move(pointsTask);
        QList<Chat> chats = co_await std::move(chatsTask);
        // The page may have been closed during the awaits, and writing members after that would
        // touch a deleted object.
        if (!alive)
            co_return;
        m_points = std::move(points);
        m_chats = std::move(chats);
        rebuildLists();
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "UserProfilePage: loading chats and points failed:" << e.what();
    }
}

// Collects the distinct tags of all points in first-seen order. Points that are not loaded give an
// empty list.
QStringList UserProfilePage::tags() const
{
    QStringList result;
    for (const Point &point : m_points.value_or(QList<Point> {})) {
        for (const QString &tag : point.tags) {
            if (!result.contains(tag))
                result << tag;
        }
    }
    return result;
}

void UserProfilePage::selectTag(const std::optional<QString> &tag)
{
    // nullopt stands for the "all" chip, meaning no filter.
    m_selectedTag = tag;
    rebuildLists();
}

void UserProfilePage::rebuildLists()
{
    // The old rows are removed with deleteLater because this runs from a tag chip's own clicked
    // signal. Deleting that chip at once would destroy the sender while its signal is still being
    // handled.
    while (QLayoutItem *item = m_listsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget *parent = m_listsLayout->parentWidget();
    // A section appears only for a loaded, non-empty list.
    if (m_chats && !m_chats->isEmpty()) {
        auto *heading = listHeading(parent, &AppLocalizations::chatsTitle);
        heading->setObjectName(QStringLiteral("userProfileChats"));
        m_listsLayout->addWidget(heading);
        for (const Chat &chat : *m_chats) {
            auto *row = new ClickableCard(parent, 0);
            row->setObjectName(QStringLiteral("userProfileChat%1").arg(chat.id));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(16, 8, 16, 8);
            line->setSpacing(12);
            line->addWidget(new ChatFlagAvatar(chat.color, chat.icon, 36, false, row));
            auto *texts = new QVBoxLayout;
            auto *title = new ElidedLabel(chat.name, row);
            setFontPx(title, 15, QFont::DemiBold);
            texts->addWidget(title);
            if (chat.description && !chat.description->isEmpty()) {
                // Cut to the width the row gives it, whatever the window's.
                auto *description = new ElidedLabel(*chat.description, row);
                description->setStyleSheet(QStringLiteral("color: #757575;"));
                texts->addWidget(description);
            }
            line->addLayout(texts, 1);
            auto *members = new QLabel(QString::number(chat.memberCount), row);
            setFontPx(members, 13);
            members->setStyleSheet(QStringLiteral("color: #757575;"));
            line->addWidget(members);
            // The chat is captured by value, so the row keeps its data after m_chats is replaced.
            connect(row, &ClickableCard::clicked, this, [this, chat] { openChat(chat); });
            m_listsLayout->addWidget(row);
        }
    }
    if (m_points && !m_points->isEmpty()) {
        auto *heading = listHeading(parent, &AppLocalizations::pointsTitle);
        heading->setObjectName(QStringLiteral("userProfilePoints"));
        m_listsLayout->addWidget(heading);
        // The tags come from all points, not the filtered ones, so every chip stays available
        // whatever tag is selected.
        const QStringList allTags = tags();
        if (!allTags.isEmpty()) {
            auto *chips = new QWidget(parent);
            auto *chipRow = new QHBoxLayout(chips);
            chipRow->setContentsMargins(16, 0, 16, 0);
            chipRow->setSpacing(8);
            // Each chip is checkable and gets the "tonal" variant when it matches the current
            // filter, otherwise "outlined". A click sets the chip's value as the filter and
            // rebuilds the lists.
            auto addChip = [&](const QString &name, const QString &label, bool selected, std::optional<QString> value) {
                auto *chip = new QPushButton(label, chips);
                chip->setObjectName(name);
                chip->setCheckable(true);
                chip->setChecked(selected);
                chip->setProperty("variant", selected ? QStringLiteral("tonal") : QStringLiteral("outlined"));
                chip->setCursor(Qt::PointingHandCursor);
                connect(chip, &QPushButton::clicked, this, [this, value] { selectTag(value); });
                chipRow->addWidget(chip);
                return chip;
            };
            // The "all" chip is the checked one when no tag is selected.
            QPushButton *all = addChip(QStringLiteral("userProfileTagAll"), QString(), !m_selectedTag, std::nullopt);
            keepTranslated(all, [all] { all->setText(currentTexts().allFilter()); });
            for (const QString &tag : allTags)
                addChip(QStringLiteral("userProfileTag:") + tag, tag, m_selectedTag == tag, tag);
            chipRow->addStretch(1);
            auto *scroll = new QScrollArea(parent);
            scroll->setWidget(chips);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // A fixed-height row that scrolls sideways keeps many tags from widening the page.
            scroll->setFixedHeight(44);
            m_listsLayout->addWidget(scroll);
        }
        for (const Point &point : *m_points) {
            // With a tag selected, points without it are skipped. The heading and chips stay even
            // when no point matches.
            if (m_selectedTag && !point.tags.contains(*m_selectedTag))
                continue;
            auto *row = new ClickableCard(parent, 0);
            row->setObjectName(QStringLiteral("userProfilePoint%1").arg(point.id));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(16, 8, 16, 8);
            line->setSpacing(12);
            line->addWidget(new PointMarkerWidget(point.emoji, point.color, 36, row));
            auto *texts = new QVBoxLayout;
            auto *title = new ElidedLabel(point.name, row);
            setFontPx(title, 15, QFont::DemiBold);
            texts->addWidget(title);
            if (!point.description.isEmpty()) {
                // Cut to the width the row gives it, whatever the window's.
                auto *description = new ElidedLabel(point.description, row);
                description->setStyleSheet(QStringLiteral("color: #757575;"));
                texts->addWidget(description);
            }
            line->addLayout(texts, 1);
            connect(row, &ClickableCard::clicked, this, [this, point] { openPoint(point); });
            m_listsLayout->addWidget(row);
        }
    }
}

// Direct chats are addressed as "dm-" followed by the user id, so user 42 opens chat "dm-42".
void UserProfilePage::openDirectChat()
{
    if (!m_in.userId)
        return;
    // The same name as the header shows.
    openPage(this,
        { routerFor(this).namedLocation(
              QStringLiteral("chat"), { { QStringLiteral("chatId"), QStringLiteral("dm-%1").arg(*m_in.userId) } }),
            directChatExtra(shownName(), *m_in.userId, m_in.username) });
}

void UserProfilePage::openChat(const Chat &chat)
{
    // A chat is addressed by its username when it has a non-empty one, otherwise by its numeric
    // id.
    const QString key = chat.username && !chat.username->isEmpty() ? *chat.username : QString::number(chat.id);
    // fromChatId may hold either form of the address, so both are compared.
    if (m_in.fromChatId && (*m_in.fromChatId == key || *m_in.fromChatId == QString::number(chat.id))) {
        // The user came from this chat: go back to it rather than opening it twice.
        closePage(this);
        return;
    }
    openChatFrom(this, key, chat.name);
}

void UserProfilePage::openPoint(const Point &point)
{
    openPointDetailsFrom(this, QString::number(point.id));
}

void openUserProfilePage(QWidget *context, const UserProfileInputs &inputs)
{
    // The username is percent-encoded so characters such as "/" or spaces cannot break the path;
    // "a b" becomes "/users/a%20b".
    openPage(context,
        { QStringLiteral("/users/") + QString::fromLatin1(QUrl::toPercentEncoding(inputs.username)),
            inputs.toExtra() });
}

} // namespace moxil
