#pragma once

// Founding a group chat on the map (route "chat-create", or the right panel's only page on a wide window).
// A click on the map asks the backend which 0.01-degree square holds the point and whether it and its
// neighbours are free; a free central square is drawn in the chosen colour, and the name, colour and emoji
// then make the chat for one Tolven. The create button turns off from the first press until the backend has
// answered, so a chat is never paid for twice; a refusal keeps everything the user chose.
//
// The nearby chats' territory is reloaded 400 ms after the camera settles from a drag, pinch, fling or
// wheel zoom, and after the page's own camera moves (to the device's position or the default place).
//
// Object names: "chatCreatePage", "chatCreateTitle", "chatCreateLocationButton", "chatCreateMap",
// "availabilityOverlay"; the form's names in chat_create_form.h.

#include "domain/entities/chat.h"
#include "map/map_view.h"
#include "presentation/bloc/chat_create/square_info.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QTimer;
class QToolButton;

namespace moxil {

class ApiDataSource;
class ChatCreateForm;
class ChatCreationBloc;
class PageAppBar;

class ChatCreateScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kReloadDelayMs = 400;
    static constexpr double kMinZoom = 3;
    static constexpr double kMaxZoom = 19;
    static constexpr double kStartZoom = 3;
    static constexpr double kLocationZoom = 15;
    static constexpr GeoPoint kDefaultLocation { 40.7128, -74.006 };

    explicit ChatCreateScreen(QWidget *parent = nullptr);
    // The first icon from a given clock (milliseconds since the epoch), for tests.
    ChatCreateScreen(qint64 nowMillis, QWidget *parent);
    ~ChatCreateScreen() override;

    // The entry (epoch milliseconds mod the list's length, taken non-negative) of the avatar emoji list.
    static QString firstIconAt(qint64 nowMillis);

    map::MapView *mapView() const { return m_map; }
    ChatCreateForm *form() const { return m_form; }
    ChatCreationBloc *bloc() const { return m_bloc.get(); }
    const QList<SquareInfo> &chosenSquares() const { return m_chosen; }
    const QList<Chat> &nearbyChats() const { return m_nearby; }
    bool isChecking() const { return m_checking; }
    bool isCreating() const { return m_creating; }
    bool isLocationPermitted() const { return m_locationPermitted; }
    bool isReloadPending() const;

    // The page's actions, as the map and the buttons call them.
    void _onMapTap(const map::LatLng &position);
    void _createChat();
    QCoro::Task<void> _loadNearbyChats();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void init(qint64 nowMillis);
    void retranslate();
    void render();
    void redrawChosen();
    void updateCreateButton();
    void placeOverlay();
    void setChecking(bool checking);
    void onMapEvent(map::CameraChangeCause cause);
    void moveCamera(const GeoPoint &to, double zoom);
    QCoro::Task<void> _requestLocationPermission();
    QCoro::Task<void> _goToCurrentLocation();
    void _goToDefaultLocation();
    QCoro::Task<void> _checkSquareAvailability(double latitude, double longitude);
    void onCreated(const Chat &chat);

    std::shared_ptr<ApiDataSource> m_api;
    std::shared_ptr<ChatCreationBloc> m_bloc;
    PageAppBar *m_bar = nullptr;
    QToolButton *m_locationButton = nullptr;
    QWidget *m_mapArea = nullptr;
    map::MapView *m_map = nullptr;
    QWidget *m_overlay = nullptr;
    ChatCreateForm *m_form = nullptr;
    QTimer *m_reloadTimer = nullptr;
    bool m_started = false;
    bool m_mapReady = false;
    bool m_checking = false;
    bool m_creating = false;
    bool m_locationPermitted = false;
    QList<SquareInfo> m_chosen;
    QList<Chat> m_nearby;
};

} // namespace moxil
