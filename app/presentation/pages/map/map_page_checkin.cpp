// The map page's check-in: the device's square, the chats that own it, and the dialog or the offer to join.

#include "presentation/pages/map/map_page.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "domain/entities/square_grid.h"
#include "domain/usecases/get_chats_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "platform/location_service.h"
#include "presentation/bloc/map/map_bloc.h"
#include "presentation/pages/map/checkin_dialog.h"
#include "presentation/pages/map/map_territory.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/dialog_answer.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QSet>
#include <QTimer>
#include <QToolButton>

namespace moxil {

namespace {

// Same fallback as on the page: a default catalogue when none is installed.
AppLocalizations strings()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// A yes/no alert; true only when the confirming action was chosen.
QCoro::Task<bool> askToJoin(QWidget *context, const QString &chatName)
{
    const AppLocalizations l10n = strings();
    // Shared so the confirm callback and the deferred relay read the same flag after the dialog
    // has closed.
    auto chosen = std::make_shared<bool>(false);
    ModalOverlay *overlay = showAlertDialog(context, QStringLiteral("checkinJoinDialog"), l10n.checkinJoinChatTitle(),
        l10n.checkinJoinChatMessage(chatName),
        { { QStringLiteral("checkinJoinCancel"), l10n.cancel(), AlertAction::Kind::Text, {} },
            { QStringLiteral("checkinJoinConfirm"), l10n.joinChat(), AlertAction::Kind::Raised,
                [chosen] { *chosen = true; } } });
    // No overlay means no dialog was shown, which counts as a refusal.
    if (!overlay)
        co_return false;
    // The chosen action runs right after the overlay reports its closing.
    auto answer = std::make_unique<DialogAnswer>();
    QObject::connect(overlay, &ModalOverlay::closed, answer.get(),
        [relay = answer.get(), chosen] { QTimer::singleShot(0, relay, [relay, chosen] { relay->answer(*chosen); }); });
    // By the overlay's deletion the chosen action has run; deleted without closing, nothing was chosen.
    answer->answerWhenGone(overlay, [chosen] { return *chosen; });
    // The relay lives in the coroutine frame until the answer arrives, and is released with the
    // frame.
    co_return co_await answer->wait();
}

} // namespace


void MapPage::setCheckinRunning(bool running)
{
    m_checkinRunning = running;
    // Disabling the button and the m_checkinRunning flag together keep a second press from
    // starting a parallel check-in.
    m_checkinButton->setEnabled(!running);
    m_checkinButton->setIcon(running ? QIcon() : materialIcon(QStringLiteral("where_to_vote"), Qt::white, 24));
    m_checkinSpinner->setVisible(running);
}

QCoro::Task<void> MapPage::_onCheckinPressed()
{
    if (m_checkinRunning)
        co_return;
    setCheckinRunning(true);
    QPointer<MapPage> self(this);
    const AppLocalizations l10n = strings();
    LocationService &location = LocationService::instance();
    try {
        // The do/while(false) lets each outcome break out to the shared cleanup at the end, while
        // a co_return after the page is gone skips that cleanup.
        do {
            const LocationService::Access access = co_await location.ensureAccess();
            if (!self)
                co_return;
            if (access != LocationService::Access::granted) {
                showTransientBar(this, l10n.checkinLocationError());
                break;
            }
            const DevicePosition position = co_await location.currentPosition();
            if (!self)
                co_return;
            // The position is snapped to its square's centre, and that square is drawn on the map
            // for the rest of the flow.
            m_checkinSquare = squaregrid::squareCentre({ position.latitude, position.longitude });
            updateCheckinLayer();

            QList<Chat> candidates;
            // Candidates come only from the last MapLoaded state; with no holder or nothing
            // loaded, the list stays empty and the no-chat bar is shown.
            if (const auto *loaded = m_bloc ? std::get_if<MapLoaded>(&m_bloc->state()) : nullptr) {
                for (const Chat &chat : loaded->chats) {
                    if (_chatHasSquare(chat, *m_checkinSquare))
                        candidates.append(chat);
                }
            }
            if (candidates.isEmpty()) {
                showTransientBar(this, l10n.checkinNoChatInSquare());
                break;
            }

            // The user's chats are fetched on every press; membership is decided by id only.
            const QList<Chat> mine = co_await sl.get<GetChatsUsecase>()->execute();
            if (!self)
                co_return;
            QSet<std::int64_t> memberIds;
            for (const Chat &chat : mine)
                memberIds.insert(chat.id);
            QList<Chat> members;
            QList<Chat> others;
            for (const Chat &chat : std::as_const(candidates))
                (memberIds.contains(chat.id) ? members : others).append(chat);

            // Chats the user already belongs to come first: one dialog covers all of them, and no
            // offer to join is made.
            if (!members.isEmpty()) {
                const bool checkedIn = co_await showCheckinDialog(this, members, position.latitude, position.longitude);
                if (!self)
                    co_return;
                if (checkedIn)
                    showTransientBar(this, l10n.checkinSuccessful(), { TransientBarKind::Success });
                break;
            }
            // At this point members is empty and candidates is not, so others holds at least one
            // chat and first() is valid.
            const Chat first = others.first();
            const bool join = co_await askToJoin(this, first.name);
            if (!self)
                co_return;
            // Joining happens in the conversation.
            if (join)
                _openChat(first);
        } while (false);
    } catch (const std::exception &error) {
        // The error bar is shown only while the page still exists; the cleanup below also runs
        // after an exception.
        if (self)
            showTransientBar(this, l10n.checkinError(_extractErrorMessage(error)), { TransientBarKind::Error });
    }
    if (!self)
        co_return;
    // Reached after every break and after a caught exception: the button comes back and the
    // check-in square is removed from the map.
    setCheckinRunning(false);
    m_checkinSquare.reset();
    updateCheckinLayer();
}

} // namespace moxil
