/*
 * Lists the users the signed-in user has blocked and unblocks one after a confirmation dialog.
 * Loading goes through ListStateBody's load around listBlockedUsers. Its result replaces m_users,
 * and a refresh makes the body rebuild one row per user with the factory passed in the
 * constructor. The first show, the app bar's refresh button and the callback given with the
 * try-again text all start the same _load. A successful unblock reloads the whole list, and a
 * failed one shows a red transient bar.
 */
#include "presentation/pages/profile/blocked_contacts_page.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/pages/profile/list_state_body.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/transient_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {
// Avatar colour for a user with no colour, or whose colour string hexToColorOr cannot read.
const QColor kGrey(0x9E, 0x9E, 0x9E);
} // namespace

BlockedContactsPage::BlockedContactsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("blockedContactsPage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::blockedUsersTitle, QStringLiteral("blocked"), this);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("blockedRefresh"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh")));
    refresh->setIconSize(QSize(22, 22));
    refresh->setCursor(Qt::PointingHandCursor);
    keepTranslated(refresh, [refresh] { refresh->setToolTip(currentTexts().refreshList()); });
    connect(refresh, &QToolButton::clicked, this, [this] { startDetached(_load(), QStringLiteral("Blocked users")); });
    bar->addAction(refresh);

    auto *empty = new QLabel;
    empty->setObjectName(QStringLiteral("blockedEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(32, 32, 32, 32);
    empty->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    keepTranslated(empty, [empty] {
        empty->setText(currentTexts().blockedEmpty() + QStringLiteral("\n\n") + currentTexts().blockedEmptyHint());
    });
    // The factory reads m_users when the body calls it, so the rows follow whatever _load stored
    // last before m_body->refresh().
    m_body = new ListStateBody(
        QStringLiteral("blocked"), empty,
        [this] {
            QList<QWidget *> rows;
            for (const User &user : std::as_const(m_users))
                rows << userRow(user);
            return rows;
        },
        &AppLocalizations::blockedTryAgain, [this] { startDetached(_load(), QStringLiteral("Blocked users")); }, this);
    // The body passes the failure text here, and it is wrapped in the catalogue's load-error
    // sentence.
    m_body->setErrorText([](const QString &failure) { return currentTexts().blockedLoadError(failure); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
}

// Example: no name, no username, id 42 gives "@42"; with username "kim" and no name it gives
// "@kim".
QString BlockedContactsPage::entryTitle(const User &user)
{
    if (user.name)
        return *user.name;
    return QStringLiteral("@") + (user.username ? *user.username : QString::number(user.id));
}

void BlockedContactsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_started limits the automatic load to the first show; later shows keep the list, and
    // reloading is left to the refresh button.
    if (!m_started) {
        m_started = true;
        startDetached(_load(), QStringLiteral("Blocked users"));
    }
}

QCoro::Task<void> BlockedContactsPage::_load()
{
    // The page may be destroyed while the request runs, so it is checked through the QPointer
    // after the await.
    QPointer<BlockedContactsPage> alive(this);
    const std::optional<QList<User>> users
        = co_await m_body->load([] { return sl.get<ApiDataSource>()->listBlockedUsers(); });
    // An empty result keeps the previous list and skips the refresh.
    if (!alive || !users)
        co_return;
    m_users = *users;
    m_body->refresh();
}

bool BlockedContactsPage::isLoading() const
{
    return m_body->isLoading();
}

QWidget *BlockedContactsPage::userRow(const User &user)
{
    auto *row = new QWidget;
    // The id in the object name keeps every row and its button distinct.
    row->setObjectName(QStringLiteral("blockedUser%1").arg(user.id));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);
    auto *avatar = new AvatarCircle(20, 22, 22, row);
    // The colour string goes through hexToColorOr, so a malformed value also ends as grey.
    avatar->setColor(user.avatarColor ? hexToColorOr(*user.avatarColor, kGrey) : kGrey);
    avatar->setEmoji(user.avatarEmoji);
    line->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(entryTitle(user), row);
    title->setObjectName(QStringLiteral("blockedTitle"));
    title->setTextFormat(Qt::PlainText);
    setFontPx(title, 15, QFont::Medium);
    texts->addWidget(title);
    if (user.username) {
        auto *subtitle = new QLabel(QStringLiteral("@") + *user.username, row);
        subtitle->setObjectName(QStringLiteral("blockedSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    auto *unblock = new QPushButton(currentTexts().unblockAction(), row);
    unblock->setObjectName(QStringLiteral("blockedUnblock%1").arg(user.id));
    unblock->setProperty("variant", QStringLiteral("text"));
    unblock->setCursor(Qt::PointingHandCursor);
    // The user is captured by value, so the click still has its data after a reload replaces
    // m_users.
    connect(unblock, &QPushButton::clicked, this, [this, user] { confirmUnblock(user); });
    line->addWidget(unblock);
    return row;
}

void BlockedContactsPage::confirmUnblock(const User &user)
{
    // The dialog title names the user by username, else by id, never by display name as entryTitle
    // does.
    const AppLocalizations t = currentTexts();
    QPointer<BlockedContactsPage> alive(this);
    showAlertDialog(this, QStringLiteral("unblockDialog"),
        t.blockedUnblockTitle(user.username ? *user.username : QString::number(user.id)), t.blockedUnblockMessage(),
        { AlertAction { QStringLiteral("unblockCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("unblockConfirm"), t.unblockAction(), AlertAction::Kind::Text, [alive, user] {
                             // The dialog may outlive the page, so the callback holds a QPointer
                             // and starts nothing once the page is gone.
                             if (alive)
                                 startDetached(alive->_unblock(user), QStringLiteral("Unblocking"));
                         } } });
}

// The user is taken by value so the coroutine keeps its own copy across the suspension.
QCoro::Task<void> BlockedContactsPage::_unblock(User user)
{
    QPointer<BlockedContactsPage> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->unblockUser(user.id);
    } catch (const std::exception &e) {
        if (alive)
            showTransientBar(this, currentTexts().blockedUnblockFailed(failureString(e)), { TransientBarKind::Error });
        co_return;
    }
    // A success reloads the whole list so the unblocked user drops out, with the same loading
    // states as any load.
    if (alive)
        co_await _load();
}

} // namespace moxil
