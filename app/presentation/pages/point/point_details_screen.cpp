/*
 * Shows one point as a stack of three pages (loading, error, loaded), chosen from the state of a
 * PointDetailsBloc that the screen creates as its child. Each stateChanged from the bloc runs
 * render(), which first refreshes the bar's back action and buttons, then picks the page. The
 * loaded body is rebuilt only when the point, the favourites count or the ownership differs from
 * what it was last built from; other changes update just the events section, check-in and renew
 * buttons. Notices from the bloc become transient bars or dialogs. Theme and language switches
 * force a rebuild that keeps the focus.
 */
#include "presentation/pages/point/point_details_screen.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/point/point_details_parts.h"
#include "presentation/pages/point/point_events_section.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Returns the registered local database, or nullptr when the service locator has none. The nullptr
// is passed on to the bloc as is.
LocalDatabase *sharedCache()
{
    return sl.isRegistered<LocalDatabase>() ? sl.get<LocalDatabase>().get() : nullptr;
}

} // namespace

// Each screen builds its own HttpClient and ApiDataSource for its bloc; `location` may be nullptr.
PointDetailsScreen::PointDetailsScreen(const QString &pointId, QWidget *parent, LocationService *location)
    : QWidget(parent)
    , m_pointId(pointId)
    , m_bloc(new PointDetailsBloc(
          pointId, std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the point details screen"))), location, sharedCache(), this))
{
    setObjectName(QStringLiteral("pointDetailsScreen"));
    // The page key is "point-" followed by the id, e.g. "point-42" for id 42.
    setProperty("pageKey", QStringLiteral("point-") + pointId);
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // Loading: a centred progress indicator and nothing else.
    m_loadingPage = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    auto *progress = new ProgressIndicator(m_loadingPage);
    progress->setObjectName(QStringLiteral("pointDetailsProgress"));
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);

    // Error: an app bar, a red icon, the text and a retry button.
    m_errorPage = new QWidget(m_stack);
    auto *errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    m_errorBar = new PointPageBar(QStringLiteral("pointDetailsError"), m_errorPage);
    errorLayout->addWidget(m_errorBar);
    errorLayout->addStretch(1);
    auto *errorIcon = pointparts::icon(QStringLiteral("error_outline"), QColor(0xE5, 0x39, 0x35), 64, m_errorPage);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = pointparts::text(QString(), 15, m_errorPage);
    m_errorText->setObjectName(QStringLiteral("pointDetailsErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setContentsMargins(24, 12, 24, 12);
    errorLayout->addWidget(m_errorText);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("pointDetailsRetry"));
    // Retry only re-sends LoadPointEvent to the bloc; the page shown afterwards follows from the
    // states the bloc then emits.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_bloc->add(LoadPointEvent {}); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(2);
    m_stack->addWidget(m_errorPage);

    // Loaded: the app bar with its actions above the scrolling body.
    m_loadedPage = new QWidget(m_stack);
    auto *loadedLayout = new QVBoxLayout(m_loadedPage);
    loadedLayout->setContentsMargins(0, 0, 0, 0);
    loadedLayout->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("pointDetails"), m_loadedPage);
    m_scanButton = pointBarIconButton(QStringLiteral("pointScanButton"), QStringLiteral("qr_code_scanner"), m_bar);
    connect(m_scanButton, &QToolButton::clicked, this, &PointDetailsScreen::openScanner);
    m_bar->addAction(m_scanButton);
    m_editButton = pointBarIconButton(QStringLiteral("pointEditButton"), QStringLiteral("edit"), m_bar);
    connect(m_editButton, &QToolButton::clicked, this, &PointDetailsScreen::openEdit);
    m_bar->addAction(m_editButton);
    // The favourite spinner and button share the bar. updateBar shows exactly one of them for
    // another user's point and neither for the owner's.
    m_favoriteProgress = new ProgressIndicator(m_bar, 20, 2.5);
    m_favoriteProgress->setObjectName(QStringLiteral("pointFavoriteProgress"));
    m_bar->addAction(m_favoriteProgress);
    m_favoriteButton
        = pointBarIconButton(QStringLiteral("pointFavoriteButton"), QStringLiteral("bookmark_border"), m_bar);
    connect(m_favoriteButton, &QToolButton::clicked, this, [this] { m_bloc->add(TogglePointFavoriteEvent {}); });
    m_bar->addAction(m_favoriteButton);
    m_reportButton = pointBarIconButton(QStringLiteral("pointReportButton"), QStringLiteral("flag"), m_bar);
    connect(m_reportButton, &QToolButton::clicked, this, &PointDetailsScreen::reportPoint);
    m_bar->addAction(m_reportButton);
    loadedLayout->addWidget(m_bar);
    m_scroll = new QScrollArea(m_loadedPage);
    m_scroll->setObjectName(QStringLiteral("pointDetailsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    loadedLayout->addWidget(m_scroll, 1);
    m_stack->addWidget(m_loadedPage);

    // Every state change goes through render(), so the bar and the page always follow the bloc's
    // latest state.
    connect(m_bloc, &PointDetailsBloc::stateChanged, this, &PointDetailsScreen::render);
    connect(m_bloc, &PointDetailsBloc::notice, this, &PointDetailsScreen::onNotice);
    // The body takes its colours when built: a theme switch builds it again, as a language change does.
    connect(ThemeChanges::notifier(), &ThemeChanges::applied, this, &PointDetailsScreen::renderAnew);
    // Texts are set and one render() runs before start(), so the stack already shows the page for
    // the initial state when the bloc begins emitting.
    retranslate();
    render();
    m_bloc->start();
}

PointDetailsScreen::~PointDetailsScreen()
{
    // The bloc is closed explicitly here. It is a QObject child, so it is only deleted after this
    // destructor body has run.
    m_bloc->close();
}

ModalOverlay *PointDetailsScreen::qrSheet() const
{
    // The QPointer yields nullptr once the sheet has been destroyed.
    return m_qrSheet.data();
}

void PointDetailsScreen::changeEvent(QEvent *event)
{
    // Bar and button texts are updated in place by retranslate.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        renderAnew(); // the body's texts are built with it
    }
    QWidget::changeEvent(event);
}

void PointDetailsScreen::renderAnew()
{
    // Clearing the shown point makes renderLoaded's comparison fail, so the body is rebuilt even
    // when the state has not changed.
    m_shownPoint.reset();
    // The control that had the focus in the old body gets it back in the new one.
    keepFocusAcross(this, [this] { render(); });
}

void PointDetailsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Where the page lives (the panel, a route, a cover) is known once it is placed.
    updateBar(m_bloc->state());
}

void PointDetailsScreen::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    // Only the error bar gets a fixed title here; the loaded bar takes the point's name in
    // updateBar.
    m_errorBar->setTitle(l10n.pointDetailsTitle());
    m_retry->setText(l10n.retry());
    m_scanButton->setToolTip(l10n.eventScanTitle());
    m_editButton->setToolTip(l10n.editPoint());
    m_reportButton->setToolTip(l10n.reportPoint());
}

void PointDetailsScreen::goBack()
{
    // Back to the opener: the page below, or the page a go replaced (the map tab for a pin).
    closePointPage(this);
}

void PointDetailsScreen::updateBar(const PointDetailsState &state)
{
    // A back button of its own wherever the page is not in the panel (a route or a page covering the window,
    // whatever the width: both have a step back); in the panel the bar shows the panel's back step beside the
    // title, when there is one, so that one bar holds both.
    if (!m_drawsPanelBack && !isCoveringPointPage(this)) {
        m_drawsPanelBack = true; // the step is reported at once, back into this function
        // The flag is set before the call so that a callback fired synchronously re-enters
        // updateBar without registering again. The call's result then replaces the flag: false
        // means this page draws its own back button. The block is retried on each later updateBar
        // while the flag stays false and the page does not cover the window.
        m_drawsPanelBack = drawPanelBackStep(this, [this](bool shown) {
            m_panelBackStep = shown;
            if (m_bloc)
                updateBar(m_bloc->state());
        });
    }
    // There are three outcomes. An own back button calls goBack; in the panel with a back step,
    // the panel's step is taken; in the panel without one, both bars get an empty function.
    const bool ownBack = !m_drawsPanelBack;
    std::function<void()> back;
    if (ownBack)
        back = [this] { goBack(); };
    else if (m_panelBackStep)
        back = [this] { takePanelBackStep(this); };
    m_bar->setBack(back);
    m_errorBar->setBack(back);
    // Before a point is loaded, the loaded bar keeps whatever title it had.
    if (state.point)
        m_bar->setTitle(state.point->name);
    // Scan shows only for the owner while an event is active, and is disabled during a scan; edit
    // shows for the owner alone.
    m_scanButton->setVisible(state.isOwner() && state.hasActiveEvent());
    m_scanButton->setEnabled(!state.scanning);
    m_editButton->setVisible(state.isOwner());
    const bool other = state.isOtherUser();
    m_favoriteProgress->setVisible(other && state.favoriteBusy);
    m_favoriteButton->setVisible(other && !state.favoriteBusy);
    const AppLocalizations l10n = AppLocalizations::of();
    // The icon is a filled bookmark in the primary colour when the point is a favourite, and an
    // outline otherwise. The "favorite" property mirrors the same flag on the button.
    m_favoriteButton->setIcon(state.favorite ? materialIcon(QStringLiteral("bookmark"), &ColorScheme::primary)
                                             : materialIcon(QStringLiteral("bookmark_border")));
    m_favoriteButton->setToolTip(state.favorite ? l10n.removeFromFavorites() : l10n.addToFavorites());
    m_favoriteButton->setProperty("favorite", state.favorite);
    m_reportButton->setVisible(other);
    m_reportButton->setEnabled(!state.reporting);
}

void PointDetailsScreen::render()
{
    const PointDetailsState &state = m_bloc->state();
    updateBar(state);
    // Loading takes precedence over an error, and an error over the loaded body.
    if (state.loading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (state.showsError()) {
        // When the state carries no error text, the localized unknown-state text is shown instead.
        m_errorText->setText(state.errorText.value_or(AppLocalizations::of().unknownState()));
        m_stack->setCurrentWidget(m_errorPage);
        return;
    }
    renderLoaded(state);
    m_stack->setCurrentWidget(m_loadedPage);
}

void PointDetailsScreen::renderLoaded(const PointDetailsState &state)
{
    // The rebuild happens when there is no body yet, or when any of the three recorded inputs
    // differs. Changes to events or busy flags alone skip it and reach the body only through
    // updateLiveParts.
    if (!m_body || m_shownPoint != state.point || m_shownFavorites != state.favoritesCount
        || m_shownOwner != state.isOwner()) {
        // The scroll position is read before the rebuild and restored on the next event-loop turn,
        // after the new body has its layout. A body scrolled to 300 returns to 300, or to the new
        // maximum if the body got shorter, since setValue clamps to the range.
        const int scrolled = m_scroll->verticalScrollBar()->value();
        rebuildBody(state);
        m_shownPoint = state.point;
        m_shownFavorites = state.favoritesCount;
        m_shownOwner = state.isOwner();
        // The context object drops the call if the scroll area is deleted first, and the QPointer
        // check covers the same case inside the lambda.
        QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrolled] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    updateLiveParts(state);
}

void PointDetailsScreen::updateLiveParts(const PointDetailsState &state)
{
    // These members stay null until a body that has them is built, so each one is checked.
    if (m_events)
        m_events->setData(state.events, state.eventsLoading, state.isOwner(), state.deletingEvents, state.joining);
    if (m_checkinButton) {
        m_checkinButton->setEnabled(!state.checkingIn);
        // While checking in, the button drops its text and icon and shows the spinner centred on
        // it. The icon is kept in m_checkinIcon to be put back afterwards. A 200×48 button with a
        // 20×20 spinner places the spinner at (90, 14).
        m_checkinButton->setText(state.checkingIn ? QString() : AppLocalizations::of().checkinAtPoint());
        m_checkinButton->setIcon(state.checkingIn ? QIcon() : m_checkinIcon);
        m_checkinButton->setProperty("busy", state.checkingIn);
        m_checkinProgress->setVisible(state.checkingIn);
        m_checkinProgress->move((m_checkinButton->width() - m_checkinProgress->width()) / 2,
            (m_checkinButton->height() - m_checkinProgress->height()) / 2);
    }
    if (m_renewButton)
        m_renewButton->setEnabled(!state.renewing);
}

void PointDetailsScreen::onNotice(const PointNotice &notice)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // The server's text is used as it is only for ServerText; every other message replaces it with
    // its localized string. ScanReward and QrActivatedReward format notice.amount into that
    // string.
    QString text = notice.text;
    switch (notice.message) {
    case PointNotice::Message::ServerText:
        break;
    case PointNotice::Message::CheckinLocationError:
        text = l10n.checkinLocationError();
        break;
    case PointNotice::Message::CheckinTooFar:
        text = l10n.checkinTooFar();
        break;
    case PointNotice::Message::CheckinSuccessful:
        text = l10n.checkinSuccessful();
        break;
    case PointNotice::Message::ReportSent:
        text = l10n.reportPointSent();
        break;
    case PointNotice::Message::Renewed:
        text = l10n.pointRenewed();
        break;
    case PointNotice::Message::ScanFree:
        text = l10n.eventScanFree();
        break;
    case PointNotice::Message::ScanReward:
        text = l10n.eventScanSuccess(notice.amount);
        break;
    case PointNotice::Message::QrActivatedFree:
        text = l10n.eventQRActivatedFree();
        break;
    case PointNotice::Message::QrActivatedReward:
        text = l10n.eventQRActivatedReward(notice.amount);
        break;
    }
    // The kind chooses the presentation, separately from the message. The insufficient-funds and
    // unverified-email kinds open their dialogs and ignore the text; the rest show the text in a
    // transient bar styled by kind.
    switch (notice.kind) {
    case PointNotice::Kind::InsufficientFunds:
        showInsufficientFundsDialog(this);
        return;
    case PointNotice::Kind::EmailNotVerified:
        showEmailNotVerifiedDialog(this);
        return;
    case PointNotice::Kind::Plain:
        showTransientBar(this, text);
        return;
    case PointNotice::Kind::Success:
        showTransientBar(this, text, { TransientBarKind::Success });
        return;
    case PointNotice::Kind::Error:
        showTransientBar(this, text, { TransientBarKind::Error });
        return;
    case PointNotice::Kind::Warning:
        showTransientBar(this, text, { TransientBarKind::Warning });
        return;
    }
}

} // namespace moxil
