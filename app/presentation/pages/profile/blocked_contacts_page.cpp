#include "presentation/pages/profile/blocked_contacts_page.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {
enum BodyPage { LoadingPage, ErrorPage, EmptyPage, ListPage };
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

    m_body = new QStackedWidget(this);
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("blockedSpinner"));
    m_body->addWidget(centredColumn(m_body, QStringLiteral("blockedLoading"), spinner));
    auto *errorPage = new QWidget;
    m_errorHost = new QVBoxLayout(errorPage);
    m_errorHost->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(errorPage);
    auto *empty = new QLabel;
    empty->setObjectName(QStringLiteral("blockedEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setContentsMargins(32, 32, 32, 32);
    empty->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    keepTranslated(empty, [empty] {
        empty->setText(currentTexts().blockedEmpty() + QStringLiteral("\n\n") + currentTexts().blockedEmptyHint());
    });
    m_body->addWidget(empty);
    auto *list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_body->addWidget(scrollingBody(m_body, list, QStringLiteral("blockedScroll")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    render();
}

QString BlockedContactsPage::entryTitle(const User &user)
{
    if (user.name)
        return *user.name;
    return QStringLiteral("@") + (user.username ? *user.username : QString::number(user.id));
}

void BlockedContactsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startDetached(_load(), QStringLiteral("Blocked users"));
    }
}

QCoro::Task<void> BlockedContactsPage::_load()
{
    QPointer<BlockedContactsPage> alive(this);
    const std::uint64_t generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    render();
    QList<User> users;
    QString failure;
    try {
        users = co_await sl.get<ApiDataSource>()->listBlockedUsers();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = currentTexts().somethingWentWrong();
    }
    if (!alive || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = failure;
    if (failure.isEmpty())
        m_users = users;
    render();
}

void BlockedContactsPage::render()
{
    if (m_loading) {
        m_body->setCurrentIndex(LoadingPage);
        return;
    }
    if (!m_error.isEmpty()) {
        while (QLayoutItem *item = m_errorHost->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_errorHost->addWidget(errorColumn(nullptr, QStringLiteral("blockedError"), 64,
            currentTexts().blockedLoadError(m_error), &AppLocalizations::blockedTryAgain,
            QStringLiteral("blockedRetry"), [this] { startDetached(_load(), QStringLiteral("Blocked users")); }));
        m_body->setCurrentIndex(ErrorPage);
        return;
    }
    if (m_users.isEmpty()) {
        m_body->setCurrentIndex(EmptyPage);
        return;
    }
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_users.size(); ++i) {
        const User &user = m_users.at(i);
        if (i > 0)
            m_listLayout->addWidget(horizontalDivider(nullptr));
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("blockedUser%1").arg(user.id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 10, 16, 10);
        line->setSpacing(16);
        auto *avatar = new AvatarCircle(20, 22, 22, row);
        avatar->setColor(user.avatarColor ? hexToColorOr(*user.avatarColor, kGrey) : kGrey);
        avatar->setEmoji(user.avatarEmoji);
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(entryTitle(user), row);
        title->setTextFormat(Qt::PlainText);
        setFontPx(title, 15, QFont::Medium);
        texts->addWidget(title);
        if (user.username) {
            auto *subtitle = new QLabel(QStringLiteral("@") + *user.username, row);
            subtitle->setTextFormat(Qt::PlainText);
            subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
        auto *unblock = new QPushButton(currentTexts().unblockAction(), row);
        unblock->setObjectName(QStringLiteral("blockedUnblock%1").arg(user.id));
        unblock->setProperty("variant", QStringLiteral("text"));
        unblock->setCursor(Qt::PointingHandCursor);
        connect(unblock, &QPushButton::clicked, this, [this, user] { confirmUnblock(user); });
        line->addWidget(unblock);
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
    m_body->setCurrentIndex(ListPage);
}

void BlockedContactsPage::confirmUnblock(const User &user)
{
    const AppLocalizations t = currentTexts();
    QPointer<BlockedContactsPage> alive(this);
    showAlertDialog(this, QStringLiteral("unblockDialog"),
        t.blockedUnblockTitle(user.username ? *user.username : QString::number(user.id)), t.blockedUnblockMessage(),
        { AlertAction { QStringLiteral("unblockCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("unblockConfirm"), t.unblockAction(), AlertAction::Kind::Text, [alive, user] {
                             if (alive)
                                 startDetached(alive->_unblock(user), QStringLiteral("Unblocking"));
                         } } });
}

QCoro::Task<void> BlockedContactsPage::_unblock(User user)
{
    QPointer<BlockedContactsPage> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->unblockUser(user.id);
    } catch (const std::exception &e) {
        if (alive)
            showTransientBar(
                this, currentTexts().blockedUnblockFailed(QString::fromUtf8(e.what())), { TransientBarKind::Error });
        co_return;
    }
    if (alive)
        co_await _load();
}

} // namespace moxil
