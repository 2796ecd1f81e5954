/*
 * Shows the bans of one chat and lets the user add or lift them through a ChatBansBloc, which the
 * page owns only when the registry yields an API. Requests leave as bloc events (LoadBansEvent,
 * BanUserEvent, UnbanUserEvent). They come back as stateChanged, which render turns into the
 * spinner, error or content of the LoadStateView, and as unbanFinished and banFinished, which
 * become transient bars. The first show starts the first load. Each ban carries a numeric tag,
 * shared with the open dialog through m_banDialogTag, so a ban's failure is reported by its dialog
 * or by the page, not by both.
 */
#include "presentation/pages/chat_admin/chat_bans_page.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/chat_bans_bloc.h"
#include "presentation/pages/chat_admin/admin_dialog.h"
#include "presentation/pages/chat_admin/admin_page_parts.h"
#include "presentation/pages/chat_admin/ban_list_view.h"
#include "presentation/pages/chat_admin/load_state_view.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/floating_action_button.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/transient_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    // Falls back to a default-constructed AppLocalizations when maybeOf yields none, so every text
    // lookup below has something to call.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Accent colour handed to the add-ban dialog.
const QColor kRed(0xF4, 0x43, 0x36);

} // namespace

ChatBansPage::ChatBansPage(QString chatId, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("chatBansPage"));
    setAutoFillBackground(true);

    m_bar = new PageAppBar(QString(), QStringLiteral("chatBans"), this);
    m_refresh = appBarIconButton(QStringLiteral("refresh"), QStringLiteral("chatBansRefresh"), m_bar);
    m_bar->addAction(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, &ChatBansPage::load);

    // Created without a parent and passed to the LoadStateView below as its content; render picks
    // which of its two pages, empty or list, is current.
    m_content = new QStackedWidget;
    m_empty = new QWidget(m_content);
    m_empty->setObjectName(QStringLiteral("chatBansEmpty"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    auto *emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(
        materialPixmap(QStringLiteral("check_circle_outline"), QColor(0x4C, 0xAF, 0x50), 64, devicePixelRatioF()));
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("chatBansEmptyText"));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(m_emptyText, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_list = new BanListView(m_content);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_list);
    // The view sends a row index, not an entry, so unban must check that index against the model
    // as it is when the signal arrives.
    connect(m_list, &BanListView::unblockRequested, this, &ChatBansPage::unban);

    m_body = new LoadStateView(QStringLiteral("chatBans"), m_content, this);
    connect(m_body, &LoadStateView::retryRequested, this, &ChatBansPage::load);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    // Not in the layout: placeButton positions this button by hand on show, resize and layout
    // direction change.
    m_add = new FloatingActionButton(QStringLiteral("person_off"), this);
    m_add->setObjectName(QStringLiteral("chatBansAddButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QAbstractButton::clicked, this, [this] { showAddBanDialog(); });

    // Without an API m_bloc stays null. load and unban then do nothing, no dialog answer ever
    // arrives, and render shows an error.
    if (std::shared_ptr<ApiDataSource> api = registryApi()) {
        m_bloc = std::make_unique<ChatBansBloc>(m_chatId, std::move(api));
        connect(m_bloc.get(), &BlocBase::stateChanged, this, &ChatBansPage::render);
        connect(m_bloc.get(), &ChatBansBloc::unbanFinished, this, [this](bool ok, const QString &error) {
            if (ok)
                showTransientBar(this, texts().unblockSuccess());
            else
                showTransientBar(this, texts().errorWithMessage(error), { TransientBarKind::Error });
        });
        connect(m_bloc.get(), &ChatBansBloc::banFinished, this, [this](bool ok, const QString &error, quint64 tag) {
            // The dialog that asked for this ban reports the outcome itself while it is open; the ban of a
            // dialog closed meanwhile is the page's to report.
            const bool askerOpen
                = m_banDialog && !m_banDialog->isDismissed() && m_banDialogTag && *m_banDialogTag == tag;
            // Failures with an empty message are not reported, and the page reports no successful
            // ban at all, because the dialog closes itself on success.
            if (!ok && !error.isEmpty() && !askerOpen)
                showTransientBar(this, texts().errorWithMessage(error), { TransientBarKind::Error });
        });
    }
    // Runs once before any load, so the body shows a defined state from the start (an error when
    // there is no bloc).
    retranslate();
    render();
}

ChatBansPage::~ChatBansPage()
{
    if (m_bloc)
        m_bloc->close();
}

void ChatBansPage::load()
{
    if (m_bloc)
        m_bloc->add(LoadBansEvent {});
}

void ChatBansPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeButton();
    // Only the first show loads. Later shows just reposition the button, and new data comes from
    // the refresh button or the retry request.
    if (!m_started) {
        m_started = true;
        load();
    }
}

void ChatBansPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void ChatBansPage::placeButton()
{
    const QSize size = m_add->sizeHint();
    // Keeps a 16 px margin from the bottom and from the trailing edge. That edge is the left one
    // under right-to-left and the right one otherwise. Example: width 400 and a hint 56 wide give
    // x = 400 − 56 − 16 = 328.
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    m_add->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    // The layout's widgets are siblings created earlier, so without raise they could cover the
    // button.
    m_add->raise();
}

void ChatBansPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Rows are painted from the model's texts, not held in widgets, so the viewport must
        // repaint to show the new language.
        m_list->viewport()->update();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        placeButton();
    }
    QWidget::changeEvent(event);
}

void ChatBansPage::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.bannedUsers());
    m_refresh->setToolTip(l10n.refreshTooltip());
    m_add->setToolTip(l10n.blockUserTitle());
    m_emptyText->setText(l10n.noBannedUsers());
}

void ChatBansPage::render()
{
    if (!m_bloc) {
        // Names the missing dependency as the error message.
        m_body->showError(texts().errorWithMessage(QStringLiteral("ApiDataSource")));
        return;
    }
    const ChatBansState &state = m_bloc->state();
    // The model is replaced only in the content branch. While loading or after an error it keeps
    // the previous bans, so unban rows still index those.
    if (state.loading) {
        m_body->showLoading();
    } else if (state.error) {
        m_body->showError(*state.error);
    } else {
        m_list->banModel()->setBans(state.bans);
        // The cast gives both branches of the conditional one pointer type.
        m_content->setCurrentWidget(state.bans.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
        m_body->showContent();
    }
}

ModalOverlay *ChatBansPage::showAddBanDialog()
{
    // A further click while the dialog is open returns that same dialog instead of stacking
    // another.
    if (m_banDialog && !m_banDialog->isDismissed())
        return m_banDialog;
    AdminDialog dialog = openAdminDialog(this, QStringLiteral("addBanDialog"), kRed, true);
    if (!dialog.overlay)
        return nullptr;
    m_banDialog = dialog.overlay;
    QWidget *card = dialog.card;

    auto *username = new UsernameField(QStringLiteral("banUsernameField"), card);
    auto *reason = new ReasonField(QStringLiteral("banReasonField"), card);
    auto *permanent = new QCheckBox(card);
    permanent->setObjectName(QStringLiteral("banPermanentSwitch"));
    // Hours range from 1 to 168 and start at 24. The row is hidden while "permanent" is checked,
    // but its value is still put in the event.
    auto *hours = new HoursRow(1, 168, 24, card);
    dialog.body->addWidget(username);
    dialog.body->addSpacing(4);
    dialog.body->addWidget(reason);
    dialog.body->addWidget(permanent);
    dialog.body->addWidget(hours);
    connect(permanent, &QCheckBox::toggled, hours, [hours](bool on) { hours->setVisible(!on); });

    QLabel *title = dialog.title;
    QPushButton *cancel = dialog.cancel;
    QPushButton *confirm = dialog.confirm;
    keepTranslated(card, [=] {
        const AppLocalizations l10n = texts();
        title->setText(l10n.blockUserTitle());
        reason->setLabel(l10n.reasonInputLabel());
        permanent->setText(l10n.permanentBanTitle());
        cancel->setText(l10n.cancel());
        confirm->setText(l10n.block());
    });

    QLabel *error = dialog.error;
    // The tag of this dialog's running request (0: none): every ban is tagged, and only its own answer
    // may close this dialog or free its button.
    auto ownTag = std::make_shared<quint64>(0);
    // Replacing the shared tag for each new dialog is what lets the page's banFinished handler
    // tell the open dialog's answer from a closed one's.
    m_banDialogTag = ownTag;
    // The dialog may outlive the page (and its state holder): both are reached through guards.
    QPointer<ChatBansBloc> bloc = m_bloc.get();
    connect(confirm, &QPushButton::clicked, card, [=] {
        if (!bloc || username->text().trimmed().isEmpty())
            return; // a blank name keeps the dialog open and sends nothing
        // A disabled confirm button marks a request in flight. The banFinished handler below acts
        // only in that state and enables the button again on failure.
        confirm->setEnabled(false);
        error->hide();
        BanUserEvent event;
        event.username = username->text();
        event.permanent = permanent->isChecked();
        event.reason = reason->edit()->text();
        event.durationHours = hours->hours();
        // One counter for every add-ban dialog of every page. The first tag is 1, so 0 can mean
        // "no request". Retrying after a failure gets a new tag.
        static quint64 lastTag = 0;
        event.tag = ++lastTag;
        *ownTag = event.tag;
        bloc->add(std::move(event));
    });
    // Connected only when a bloc exists. The card is the context, so the connection ends with the
    // dialog.
    if (m_bloc) {
        QPointer<ModalOverlay> overlay = dialog.overlay;
        connect(m_bloc.get(), &ChatBansBloc::banFinished, card, [=](bool ok, const QString &failure, quint64 tag) {
            // Ignores untagged answers and answers to another request. Example: the dialog sent
            // tag 5, failed, and retried with tag 6; a late answer to 5 no longer matches.
            if (tag == 0 || tag != *ownTag)
                return;
            if (!confirm->isEnabled() && overlay && !overlay->isDismissed()) {
                if (ok) {
                    overlay->dismiss();
                    return;
                }
                // The typed name and reason stay, so a mistyped name can be corrected.
                error->setText(texts().errorWithMessage(failure));
                error->show();
                confirm->setEnabled(true);
            }
        });
    }
    username->edit()->setFocus();
    return dialog.overlay;
}

void ChatBansPage::unban(int row)
{
    // Drops stale indexes: the model may have received new bans since the row was clicked.
    if (!m_bloc || row < 0 || row >= m_list->banModel()->rowCount())
        return;
    // A copy, so the name and id used for the confirmation do not depend on the model staying
    // unchanged while the dialog is open.
    const ChatBanEntry entry = m_list->banModel()->entry(row);
    if (!entry.userId)
        return;
    const std::int64_t userId = *entry.userId;
    const AppLocalizations l10n = texts();
    // The confirm action runs later, so it checks through alive that the page and its bloc still
    // exist.
    QPointer<ChatBansPage> alive(this);
    std::vector<AlertAction> actions;
    actions.push_back({ QStringLiteral("dialogCancel"), l10n.cancel(), AlertAction::Kind::Text, {} });
    actions.push_back(
        { QStringLiteral("dialogConfirm"), l10n.unblockButton(), AlertAction::Kind::Raised, [alive, userId] {
             if (alive && alive->m_bloc)
                 alive->m_bloc->add(UnbanUserEvent { userId });
         } });
    showAlertDialog(this, QStringLiteral("unblockDialog"), l10n.unblockTitle(),
        l10n.unblockConfirm(BanListModel::displayName(entry)), std::move(actions));
}

} // namespace moxil
