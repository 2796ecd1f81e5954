// What the application still does, named (see busyWork in app_harness.h).

#include "support/app_harness.h"

#include "core/di/service_locator.h"
#include "core/utils/running_detached_tasks.h"
#include "data/datasources/remote/requests_in_flight.h"
#include "data/datasources/socket/socket_data_source.h"
#include "map/map_view.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_create/chat_create_screen.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/map_preview/cached_map_preview.h"
#include "presentation/widgets/progress_indicator.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace moxil::test {

namespace {

// The page (or else the widget) that holds `widget`, by its class: where the work shows.
QString placeOf(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        const QString name = QString::fromLatin1(at->metaObject()->className()).section(QLatin1String("::"), -1);
        if (name.endsWith(QLatin1String("Page")) || name.endsWith(QLatin1String("Screen")))
            return name;
    }
    return QString::fromLatin1(widget->metaObject()->className()).section(QLatin1String("::"), -1);
}

// A timer due within this long is work about to happen; a longer one (a refresh when the minute turns) is not.
constexpr int shortDelayMs = 1000;

// Where a timer or an animation of a widget belongs.
QString ownerOf(const QObject *object)
{
    for (const QObject *at = object->parent(); at; at = at->parent()) {
        if (at->isWidgetType())
            return placeOf(static_cast<const QWidget *>(at));
    }
    return QString::fromLatin1(object->metaObject()->className());
}

// One entry for every visible widget of type T in `window` that `busy` finds at work.
template<typename T>
void addShown(QStringList &work, const QWidget &window, const char *what, const std::function<bool(const T &)> &busy)
{
    for (const T *widget : window.findChildren<T *>()) {
        if (widget->isVisible() && busy(*widget))
            work << QStringLiteral("%1 in %2").arg(QString::fromLatin1(what), placeOf(widget));
    }
}

} // namespace

QStringList busyWork(const QWidget &window)
{
    QStringList work;
    if (const int requests = requestsInFlight())
        work << QStringLiteral("%1 request(s) in flight").arg(requests);
    // While a dialog or sheet is open, a handler may be waiting for its answer: that is the user's turn.
    const bool userTurn = modalLayerOpen(&window) || QApplication::activeModalWidget();
    // A task that waits for the user (a page it opened, until the user closes it) is the user's turn too.
    const QStringList handlers = runningDetachedTaskNames(DetachedTaskKind::work);
    if (!handlers.isEmpty() && !userTurn)
        work << QStringLiteral("%1 handler(s) running (%2)")
                    .arg(handlers.size())
                    .arg(handlers.join(QStringLiteral(", ")));
    if (sl.isRegistered<SocketDataSource>() && sl.get<SocketDataSource>()->isConnecting())
        work << QStringLiteral("the real-time link connecting");

    // A page's spinner beside an open dialog or sheet waits for the user's answer, like the handler above.
    addShown<ProgressIndicator>(work, window, "a spinner", [userTurn](const ProgressIndicator &) { return !userTurn; });
    addShown<map::MapView>(
        work, window, "map tiles coming", [](const map::MapView &view) { return !view.visibleTilesSettled(); });
    // A tile that has just come fades in over its parent for a moment, and a zoom gesture's exact frame follows
    // it a little later: a picture taken meanwhile is not the map's.
    addShown<map::MapView>(work, window, "the map animating (a tile fading in, or the frame after a zoom)",
        [](const map::MapView &view) { return view.isAnimating(); });
    addShown<MapPage>(work, window, "the area's load", [](const MapPage &page) { return page.isLoadPending(); });
    addShown<ChatCreateScreen>(
        work, window, "the area's load", [](const ChatCreateScreen &page) { return page.isReloadPending(); });
    addShown<MessageListView>(
        work, window, "rows being measured", [](const MessageListView &list) { return list.isMeasuringRows(); });
    addShown<CachedMapPreview>(
        work, window, "a map preview's picture", [](const CachedMapPreview &preview) { return preview.isPending(); });
    addShown<AvatarCircle>(
        work, window, "an avatar being fetched", [](const AvatarCircle &avatar) { return avatar.isLoading(); });
    // What a page has put off for a moment (a reload once the camera rests, a draft saved after typing), and
    // what moves: a single-shot timer due within a second, an animation running.
    for (const QTimer *timer : window.findChildren<QTimer *>()) {
        if (timer->isActive() && timer->isSingleShot() && timer->interval() <= shortDelayMs)
            work << QStringLiteral("a timer of %1 ms in %2").arg(timer->interval()).arg(ownerOf(timer));
    }
    for (const QAbstractAnimation *animation : window.findChildren<QAbstractAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running)
            work << QStringLiteral("an animation in %1").arg(ownerOf(animation));
    }
    return work;
}

} // namespace moxil::test
