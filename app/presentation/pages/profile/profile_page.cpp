/*
 * Builds the profile tab and keeps it in step with a ProfileBloc that is looked up above the page
 * on its first show. A stacked body switches between a spinner, an error holder, the scrolling
 * content and an unknown-state label by index, in the order BodyPage lists them. The content is a
 * header with avatar, name, username and bio followed by clickable rows whose titles are callbacks
 * kept in m_rowTitles, so language changes and new profile data both rewrite them. render alone
 * maps the bloc state to the screen, and openEditor watches the router so that leaving the editor
 * reloads the profile.
 */
#include "presentation/pages/profile/profile_page.h"

#include "core/di/provider.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/profile/accounts_navigation.h"
#include "presentation/pages/profile/clickable_card.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/version_footer.h"
#include "presentation/widgets/wallet_balance_badge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {
// These indexes must match the order of addWidget calls on m_body in the constructor: spinner
// column, error holder, scroll area, unknown label.
enum BodyPage { LoadingPage, ErrorPage, ContentPage, UnknownPage };
// Shown when the user has no avatar colour or one that hexToColorOr cannot read.
const QColor kNoAvatarColor(0xEE, 0xEE, 0xEE);
const QColor kRed(0xE5, 0x39, 0x35);
} // namespace

ProfilePage::ProfilePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profilePage"));
    setAutoFillBackground(true);

    auto *bar = new PageAppBar(&AppLocalizations::profileTitle, QStringLiteral("profile"), this);
    bar->setShowsBack(false);
    bar->addAction(new DesktopCreateButton);
    bar->addAction(new DesktopMapButton);
    bar->addAction(new WalletBalanceBadge);

    m_body = new QStackedWidget(this);
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("profileSpinner"));
    m_body->addWidget(centredColumn(m_body, QStringLiteral("profileLoading"), spinner));
    // An empty holder with no margins; render places a freshly built errorColumn into it for each
    // error state.
    auto *errorPage = new QWidget;
    new QVBoxLayout(errorPage);
    errorPage->layout()->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(errorPage);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("profileContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_avatar = new AvatarCircle(50, 70, 50, content);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = new QLabel(content);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    m_name->setTextFormat(Qt::PlainText);
    setFontPx(m_name, 24, QFont::Bold);
    column->addWidget(m_name);
    m_username = new QLabel(content);
    m_username->setObjectName(QStringLiteral("profileUsername"));
    m_username->setAlignment(Qt::AlignCenter);
    m_username->setTextFormat(Qt::PlainText);
    setFontPx(m_username, 14);
    m_username->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(m_username);
    m_bio = new QLabel(content);
    m_bio->setObjectName(QStringLiteral("profileBio"));
    m_bio->setAlignment(Qt::AlignCenter);
    m_bio->setWordWrap(true);
    m_bio->setTextFormat(Qt::PlainText);
    setFontPx(m_bio, 14);
    column->addWidget(m_bio);

    // Both read the bloc when the title is computed, not when the row is built, so before a
    // profile loads the rows show 100 points and a balance of 0.
    const auto score = [this] {
        const auto user = m_bloc ? m_bloc->loadedUser() : std::nullopt;
        return user ? user->reputationScore : 100;
    };
    const auto balance = [this] {
        const auto user = m_bloc ? m_bloc->loadedUser() : std::nullopt;
        return user ? user->balance : 0;
    };

    column->addSpacing(12);
    // Each section is a title followed by its rows; addRow appends every card to the content's
    // layout, so the order of these calls is the on-screen order.
    column->addWidget(sectionTitle(content, &AppLocalizations::accountManagement));
    addRow(
        content, QStringLiteral("EditProfile"), QStringLiteral("account_circle"),
        [] { return currentTexts().editProfile(); }, [this] { openEditor(); });
    addRow(
        content, QStringLiteral("Privacy"), QStringLiteral("lock"), [] { return currentTexts().privacySettings(); },
        [this] { openPage(this, { QStringLiteral("/profile/privacy") }); });
    addRow(
        content, QStringLiteral("Notifications"), QStringLiteral("notifications"),
        [] { return currentTexts().notificationsLabel(); },
        [this] { openPage(this, { QStringLiteral("/profile/notifications") }); });
    addRow(
        content, QStringLiteral("Security"), QStringLiteral("security"),
        [] { return currentTexts().securitySettings(); },
        [this] { openPage(this, { QStringLiteral("/profile/security") }); });
    addRow(
        content, QStringLiteral("Account"), QStringLiteral("manage_accounts"),
        [] { return currentTexts().accountSettings(); },
        [this] { openPage(this, { QStringLiteral("/profile/account") }); });

    column->addSpacing(12);
    column->addWidget(sectionTitle(content, &AppLocalizations::reputationTitle));
    addRow(
        content, QStringLiteral("Reputation"), QStringLiteral("star_border"),
        [score] { return currentTexts().reputationScoreRow(score()); },
        [this] { openPage(this, { QStringLiteral("/profile/reputation") }); });

    column->addSpacing(12);
    column->addWidget(sectionTitle(content, &AppLocalizations::walletCurrency));
    addRow(
        content, QStringLiteral("Wallet"), QStringLiteral("account_balance_wallet"),
        [balance] { return currentTexts().tolvensBalanceProfile(balance()); },
        [this] {
            // The only row that sets a mode on its PageRequest; the others use the request's
            // defaults.
            openPage(this, { QStringLiteral("/wallet"), {}, PageRequest::Mode::go });
        });

    column->addSpacing(12);
    column->addWidget(sectionTitle(content, &AppLocalizations::privateChatsSection));
    addRow(
        content, QStringLiteral("Blocked"), QStringLiteral("block"), [] { return currentTexts().blockedUsersTitle(); },
        [this] { openPage(this, { QStringLiteral("/profile/blocked") }); });

    column->addSpacing(16);
    // Built with empty text; the keepTranslated setter below fills it from the current catalogue.
    auto *logout = new IconLabelButton(QString(), content);
    logout->setObjectName(QStringLiteral("profileLogout"));
    logout->setProperty("variant", QStringLiteral("danger"));
    logout->setIcon(materialIcon(QStringLiteral("logout"), kRed, 20));
    logout->setCursor(Qt::PointingHandCursor);
    keepTranslated(logout, [logout] { logout->setText(currentTexts().logout()); });
    connect(logout, &QPushButton::clicked, this, &ProfilePage::confirmLogout);
    column->addWidget(logout);
    column->addSpacing(8);
    column->addWidget(new VersionFooter(content));
    column->addStretch(1);

    // Added third, so the scroll area is at index ContentPage; the unknown label that follows
    // lands at UnknownPage.
    m_body->addWidget(scrollingBody(m_body, content, QStringLiteral("profileScroll")));
    auto *unknown = new QLabel;
    unknown->setObjectName(QStringLiteral("profileUnknownState"));
    unknown->setAlignment(Qt::AlignCenter);
    keepTranslated(unknown, [unknown] { unknown->setText(currentTexts().unknownState()); });
    m_body->addWidget(unknown);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // On a language change every row title is recomputed and render runs again, so the
    // anonymous-name fallback also follows the new language.
    keepTranslated(this, [this] {
        for (const auto &[label, title] : m_rowTitles)
            label->setText(title());
        render();
    });
}

// Builds one card row: themed leading icon, a title label filled from title() now and stored for
// later refreshes, and a direction-aware chevron; a click runs open.
void ProfilePage::addRow(QWidget *content, const QString &name, const QString &icon, std::function<QString()> title,
    std::function<void()> open)
{
    auto *card = new ClickableCard(content);
    card->setObjectName(QStringLiteral("profileRow") + name);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    auto *leading = new QLabel(card);
    keepThemed(leading, [leading, icon] {
        leading->setPixmap(materialPixmap(icon, secondaryTextColor(), 24, leading->devicePixelRatioF()));
    });
    row->addWidget(leading);
    auto *label = new QLabel(card);
    label->setObjectName(card->objectName() + QStringLiteral("Title"));
    setFontPx(label, 15);
    label->setText(title());
    row->addWidget(label, 1);
    auto *arrow = new QLabel(card);
    // The chevron points along the page's layoutDirection (left in right-to-left) and uses the
    // page's pixel ratio; it is repainted from both the translation and the theme hooks so
    // direction and colour each stay current.
    const auto paintArrow = [arrow, this] {
        arrow->setPixmap(materialPixmap(
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
            secondaryTextColor(), 20, devicePixelRatioF()));
    };
    keepTranslated(arrow, paintArrow);
    keepThemed(arrow, paintArrow);
    row->addWidget(arrow);
    // Kept so render and the translation hook can call title() again; connecting with this page as
    // context stops the click handler once the page is destroyed.
    m_rowTitles.append({ label, std::move(title) });
    connect(card, &ClickableCard::clicked, this, std::move(open));
    content->layout()->addWidget(card);
}

void ProfilePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The bloc is looked up only on show, once the page sits inside the widget that provides it;
    // while none is found, each later show retries and render keeps the spinner up.
    if (!m_bloc) {
        m_bloc = lookup<ProfileBloc>(this);
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &ProfilePage::render);
    }
    render();
}

void ProfilePage::render()
{
    if (!m_bloc) {
        m_body->setCurrentIndex(LoadingPage);
        return;
    }
    const ProfileState &state = m_bloc->state();
    if (std::holds_alternative<ProfileInitial>(state) || std::holds_alternative<ProfileLoading>(state)) {
        m_body->setCurrentIndex(LoadingPage);
    } else if (const auto *error = std::get_if<ProfileError>(&state)) {
        // The previous column is deleted before a new one is built, so repeated errors never stack
        // in the holder and the newest message is shown; retry adds LoadProfileEvent only while
        // the bloc still exists.
        delete m_errorBox;
        m_errorBox = errorColumn(nullptr, QStringLiteral("profileError"), 64, error->message, &AppLocalizations::retry,
            QStringLiteral("profileRetry"), [this] {
                if (m_bloc)
                    m_bloc->add(LoadProfileEvent {});
            });
        m_body->widget(ErrorPage)->layout()->addWidget(m_errorBox);
        m_body->setCurrentIndex(ErrorPage);
    } else if (const auto *loaded = std::get_if<ProfileLoaded>(&state)) {
        const User &user = loaded->user;
        // An avatar colour that cannot be read shows as no colour at all.
        m_avatar->setColor(user.avatarColor ? hexToColorOr(*user.avatarColor, kNoAvatarColor) : kNoAvatarColor);
        m_avatar->setEmoji(user.avatarEmoji);
        m_avatar->setImageUrl(user.avatarUrl);
        // A missing or empty name shows the anonymous-user text of the current language.
        m_name->setText(user.name && !user.name->isEmpty() ? *user.name : currentTexts().anonymousUser());
        // When there is no username the label is hidden, yet its text is still set, to "@" alone.
        m_username->setVisible(user.username.has_value());
        m_username->setText(QStringLiteral("@") + user.username.value_or(QString()));
        m_bio->setVisible(user.bio && !user.bio->isEmpty());
        m_bio->setText(user.bio.value_or(QString()));
        // Refreshed here as well because the reputation and wallet titles read the loaded user's
        // score and balance.
        for (const auto &[label, title] : m_rowTitles)
            label->setText(title());
        m_body->setCurrentIndex(ContentPage);
    } else {
        m_body->setCurrentIndex(UnknownPage);
    }
}

void ProfilePage::openEditor()
{
    AppRouter &router = routerFor(this);
    m_editorOpen = true;
    // Back on the profile after the editor route closed: show what was saved there. The page holds the one
    // watch, so an opening replaces the last one and nothing of it outlives the page.
    disconnect(m_editorWatch);
    // Shared with the watch so that it ignores location changes until the editor route has been
    // reached; only a later change to a location outside "/profile/edit" counts as the close. For
    // example, "/profile/edit" sets the flag and a following "/profile" disconnects and reloads.
    auto seenEditor = std::make_shared<bool>(false);
    m_editorWatch = connect(&router, &AppRouter::locationChanged, this, [this, seenEditor](const QString &location) {
        if (location.startsWith(QLatin1String("/profile/edit"))) {
            *seenEditor = true;
            return;
        }
        if (!*seenEditor)
            return;
        disconnect(m_editorWatch);
        m_editorOpen = false;
        // The reload is requested only when a bloc was found and the page is on screen.
        if (m_bloc && isVisible())
            m_bloc->add(LoadProfileEvent {});
    });
    // On the panel the editor hands back when it closes; a routed one is seen leaving through the router.
    QPointer<ProfilePage> alive(this);
    PageRequest request { QStringLiteral("/profile/edit") };
    request.onResult = [alive](const QVariant &) {
        if (alive && alive->m_bloc)
            alive->m_bloc->add(LoadProfileEvent {});
    };
    openPage(this, request);
}

void ProfilePage::confirmLogout()
{
    // The dialog texts are read once, in the language active when it opens.
    const AppLocalizations t = currentTexts();
    QPointer<ProfilePage> alive(this);
    showAlertDialog(this, QStringLiteral("logoutDialog"), t.logoutConfirmTitle(), t.logoutConfirmMessage(),
        { AlertAction { QStringLiteral("logoutCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("logoutConfirm"), t.logoutConfirmButton(), AlertAction::Kind::DestructiveText, [alive] {
                             if (!alive)
                                 return;
                             if (AuthBloc *auth = lookup<AuthBloc>(alive))
                                 auth->add(LogoutRequested {});
                         } } });
}

} // namespace moxil
