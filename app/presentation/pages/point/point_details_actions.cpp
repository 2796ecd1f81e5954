// The actions of the point details page that open something: dialogs, the QR sheet, pushed pages, links.

#include "presentation/pages/point/point_details_screen.h"

#include "core/di/service_locator.h"
#include "data/datasources/socket/socket_data_source.h"
#include "generated/l10n/app_localizations.h"
#include "platform/url_launcher.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/pages/point/event_create_page.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/pages/point/point_map_preview.h"
#include "presentation/pages/point/point_navigation.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/pages/point/qr_scanner_page.h"
#include "presentation/pages/point/qr_sheet.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/report_reason_dialog.h"
#include "presentation/widgets/transient_bar.h"

#include <QClipboard>
#include <QGuiApplication>

namespace moxil {

// While the bloc reports a scan in progress, a second scanner page is not pushed, so only one
// token is sent at a time. Otherwise the scanned text goes to the bloc as a ScanEventTokenEvent.
void PointDetailsScreen::openScanner()
{
    if (m_bloc->state().scanning)
        return;
    pushPointPage(this, new QrScannerPage(AppLocalizations::of().eventScanTitle()),
        [this, guard = QPointer<PointDetailsScreen>(this)](const QVariant &result) {
            // The pushed page may answer after this screen is gone, so the guard is checked before
            // m_bloc is touched. An empty result sends nothing.
            if (!guard || result.toString().isEmpty())
                return;
            m_bloc->add(ScanEventTokenEvent { result.toString() });
        });
}

// The edit page gets a copy of the current point and does nothing when no point is loaded.
void PointDetailsScreen::openEdit()
{
    const std::optional<Point> point = m_bloc->state().point;
    if (!point)
        return;
    pushPointPage(
        this, new PointEditPage(*point), [this, guard = QPointer<PointDetailsScreen>(this)](const QVariant &result) {
            if (!guard)
                return;
            // Only a result whose type is exactly Point replaces the shown point. The string
            // "deleted" leaves the details page, and any other result changes nothing.
            if (result.canConvert<Point>() && result.metaType() == QMetaType::fromType<Point>())
                m_bloc->add(ReplacePointEvent { result.value<Point>() });
            else if (result.toString() == u"deleted")
                leavePointDetails(this);
        });
}

void PointDetailsScreen::reportPoint()
{
    // The lambda captures only the guard and reaches the bloc through it, so a reason picked after
    // this screen is destroyed is dropped.
    showReportReasonDialog(this, QStringLiteral("pointReportDialog"), AppLocalizations::of().reportPoint(),
        [guard = QPointer<PointDetailsScreen>(this)](const QString &code) {
        if (guard)
            guard->m_bloc->add(ReportPointEvent { code });
    });
}

void PointDetailsScreen::showRenewDialog()
{
    const std::optional<Point> point = m_bloc->state().point;
    // With no point, or while a renewal is running, no dialog opens, so a second confirmation
    // cannot queue another renewal.
    if (!point || m_bloc->state().renewing)
        return;
    const AppLocalizations l10n = AppLocalizations::of();
    // The message pairs the paid-until date that pointrules computes from the point and the
    // current time with the renewal cost.
    const DateTime until = pointrules::renewedUntil(*point, DateTime::now());
    const QString message = l10n.pointPaidUntil() + QStringLiteral(": ") + pointrules::formatDateTime(until)
        + QStringLiteral("\n") + l10n.pointRenewCost(pointrules::renewalCost(*point));
    QPointer<PointDetailsScreen> guard(this);
    // Cancel carries no action. Only the raised confirm button adds RenewPointEvent, and only if
    // the screen still exists.
    showAlertDialog(this, QStringLiteral("pointRenewDialog"), l10n.pointRenew(), message,
        { { QStringLiteral("renewCancelButton"), l10n.cancel(), AlertAction::Kind::Text, {} },
            { QStringLiteral("renewConfirmButton"), l10n.pointRenew(), AlertAction::Kind::Raised, [guard] {
                 if (guard)
                     guard->m_bloc->add(RenewPointEvent {});
             } } });
}

void PointDetailsScreen::openCreateEvent()
{
    const std::optional<Point> point = m_bloc->state().point;
    if (!point)
        return;
    pushPointPage(this, new EventCreatePage(point->id, point->name),
        [this, guard = QPointer<PointDetailsScreen>(this)](const QVariant &result) {
            // Only a result holding an Event reloads the point's events. Any other result,
            // including an empty one, leaves the list as it is.
            if (guard && result.metaType() == QMetaType::fromType<Event>())
                m_bloc->add(LoadPointEventsEvent {});
        });
}

void PointDetailsScreen::showQrSheet(const Event &event)
{
    // While m_qrSheet holds an overlay, further requests are ignored, so at most one QR sheet is
    // open from here.
    if (m_qrSheet)
        return;
    // The socket is optional: when none is registered, the sheet is built with a null socket.
    SocketDataSource *socket = sl.isRegistered<SocketDataSource>() ? sl.get<SocketDataSource>().get() : nullptr;
    auto *overlay = new ModalOverlay(this, ModalOverlay::Placement::Bottom);
    overlay->setMaxWidth(560);
    auto *sheet = new QrSheet(m_bloc->apiShared(), event, socket);
    QPointer<PointDetailsScreen> guard(this);
    QPointer<ModalOverlay> overlayGuard(overlay);
    // Activation reports the reward to the bloc and then closes the overlay. Each step has its own
    // guard because either the screen or the overlay may already be gone.
    connect(sheet, &QrSheet::activated, this, [guard, overlayGuard](std::int64_t reward) {
        if (guard)
            guard->m_bloc->add(QrActivatedEvent { reward });
        if (overlayGuard)
            overlayGuard->dismiss();
    });
    // A failure shows an error bar on this screen and leaves the sheet open.
    connect(sheet, &QrSheet::failed, this, [guard](const QString &text) {
        if (guard)
            showTransientBar(guard, text, { TransientBarKind::Error });
    });
    // The overlay is the connection's context, so the connection ends when the overlay is
    // destroyed.
    connect(sheet, &QrSheet::closeRequested, overlay, [overlayGuard] {
        if (overlayGuard)
            overlayGuard->dismiss();
    });
    overlay->setContent(sheet);
    m_qrSheet = overlay;
    overlay->open();
}

void PointDetailsScreen::deleteEvent(const Event &event)
{
    const AppLocalizations l10n = AppLocalizations::of();
    QPointer<PointDetailsScreen> guard(this);
    // The id is copied now because the lambda runs after this call returns, when the referenced
    // event may no longer exist.
    const std::int64_t id = event.id;
    showAlertDialog(this, QStringLiteral("deleteEventDialog"), event.title, l10n.eventDeleteConfirm(),
        { { QStringLiteral("deleteEventCancel"), l10n.cancel(), AlertAction::Kind::Text, {} },
            { QStringLiteral("deleteEventConfirm"), l10n.delete_(), AlertAction::Kind::Destructive, [guard, id] {
                 if (guard)
                     guard->m_bloc->add(DeletePointEventEvent { id });
             } } });
}

void PointDetailsScreen::buildRoute()
{
    const std::optional<Point> point = m_bloc->state().point;
    if (!point)
        return;
    const QUrl url = pointrules::directionsUrl(*point);
    // A link the launcher cannot open is dropped without a word.
    if (UrlLauncher::canLaunch(url))
        UrlLauncher::launch(url);
}

void PointDetailsScreen::launchUrl(const std::optional<QUrl> &url, const QString &shown)
{
    // The calls short-circuit: the method returns quietly only when a URL exists, the launcher
    // accepts it and the launch succeeds. Every other case shows the failure bar with the shown
    // text.
    if (url && UrlLauncher::canLaunch(*url) && UrlLauncher::launch(*url))
        return;
    showTransientBar(this, AppLocalizations::of().failedToOpen(shown));
}

void PointDetailsScreen::copyLink(bool sharing)
{
    const std::optional<Point> point = m_bloc->state().point;
    if (!point)
        return;
    const QString link = pointrules::pointLink(*point);
    // An empty link copies nothing and shows no bar.
    if (link.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(link);
    // Linux has no share sheet: sharing copies the link and says so; the username shows the link itself.
    showTransientBar(this, sharing ? AppLocalizations::of().linkCopied() : link);
}

void PointDetailsScreen::openFullscreenMap()
{
    const std::optional<Point> point = m_bloc->state().point;
    // The fullscreen map returns nothing to act on, so its result callback is empty.
    if (point)
        pushPointPage(this, new PointFullscreenMapPage(*point), [](const QVariant &) {});
}

} // namespace moxil
