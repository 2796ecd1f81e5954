/*
 * Runs the chat creation page: a map above a details form, with a state holder doing the paid
 * creation. init builds the widgets and takes the REST client and state holder from the service
 * locator. The first show asks for location and moves the camera, and the map's ready signal
 * starts the first load of nearby chats. Camera gestures and resizes restart a single-shot timer
 * that reloads them. A tap runs an availability check whose squares fill m_chosen and gate the
 * create button. A press sends a create event, and render reacts to the holder's states.
 * m_checking and m_creating block taps and presses while work is running.
 */
#include "presentation/pages/chat_create/chat_create_screen.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "domain/repositories/wallet_repository.h"
#include "domain/usecases/create_chat_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "platform/location_service.h"
#include "presentation/bloc/chat_admin/failure_text.h"
#include "presentation/bloc/chat_create/chat_creation_bloc.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/pages/chat_create/chat_create_form.h"
#include "presentation/pages/chat_create/chat_create_layers.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/emoji_list.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

Q_LOGGING_CATEGORY(chatCreateLog, "moxil.chatcreate", QtInfoMsg)

namespace {

// When no localization is installed, a default-constructed AppLocalizations supplies the texts.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// The dimming layer over the map while a square is checked: black at about 26 % with a card in the middle.
class CheckingOverlay : public QWidget {
public:
    explicit CheckingOverlay(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("availabilityOverlay"));
        auto *layout = new QVBoxLayout(this);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("availabilityCard"));
        card->setStyleSheet(QStringLiteral("#availabilityCard { background: palette(window); border-radius: 12px; }"));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(24, 20, 24, 20);
        cardLayout->setSpacing(12);
        auto *spinner = new ProgressIndicator(card);
        m_text = new QLabel(card);
        m_text->setObjectName(QStringLiteral("availabilityText"));
        cardLayout->addWidget(spinner, 0, Qt::AlignCenter);
        cardLayout->addWidget(m_text, 0, Qt::AlignCenter);
        layout->addStretch(1);
        layout->addWidget(card, 0, Qt::AlignCenter);
        layout->addStretch(1);
        // Sets the text once at construction; changeEvent sets it again after each language
        // change.
        retranslate();
    }

    void retranslate() { m_text->setText(texts().checkingAvailability()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 66));
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }

private:
    QLabel *m_text;
};

} // namespace

ChatCreateScreen::ChatCreateScreen(QWidget *parent)
    : QWidget(parent)
{
    init(QDateTime::currentMSecsSinceEpoch());
}

// Takes the current time from the caller, so the first icon can be chosen for a known time.
ChatCreateScreen::ChatCreateScreen(qint64 nowMillis, QWidget *parent)
    : QWidget(parent)
{
    init(nowMillis);
}

ChatCreateScreen::~ChatCreateScreen()
{
    // Stops a pending reload; the state holder is closed only when one was obtained.
    m_reloadTimer->stop();
    if (m_bloc)
        m_bloc->close();
}

// Picks the emoji at nowMillis modulo the list size, kept non-negative; for example -3 with 10
// emojis gives -3 % 10 = -3, then (-3 + 10) % 10 = 7.
QString ChatCreateScreen::firstIconAt(qint64 nowMillis)
{
    const QStringList &emojis = EmojiList::all();
    if (emojis.isEmpty())
        return QStringLiteral("💬");
    const qint64 count = emojis.size();
    return emojis.at(int(((nowMillis % count) + count) % count));
}

void ChatCreateScreen::init(qint64 nowMillis)
{
    setObjectName(QStringLiteral("chatCreatePage"));
    setAutoFillBackground(true);

    // With no REST client, nearby loads return at once and every availability check fails.
    if (sl.isRegistered<ApiDataSource>())
        m_api = sl.get<ApiDataSource>();
    // A registered state holder wins; otherwise one is built from the use case and wallet
    // repository, with the local database passed as null when it is absent. Without any of these
    // m_bloc stays null, render is never connected and updateCreateButton keeps the button
    // disabled.
    if (sl.isRegistered<ChatCreationBloc>()) {
        m_bloc = sl.get<ChatCreationBloc>();
    } else if (sl.isRegistered<CreateChatUsecase>() && sl.isRegistered<WalletRepository>()) {
        m_bloc = std::make_shared<ChatCreationBloc>(sl.get<CreateChatUsecase>(), sl.get<WalletRepository>(),
            sl.isRegistered<LocalDatabase>() ? sl.get<LocalDatabase>().get() : nullptr);
    } else {
        qCWarning(chatCreateLog) << "no chat creation use case in the registry";
    }

    m_bar = new PageAppBar(QString(), QStringLiteral("chatCreate"), this);
    m_locationButton = new QToolButton(m_bar);
    m_locationButton->setObjectName(QStringLiteral("chatCreateLocationButton"));
    m_locationButton->setIcon(materialIcon(QStringLiteral("my_location")));
    m_locationButton->setIconSize(QSize(24, 24));
    m_locationButton->setFixedSize(40, 40);
    m_locationButton->setCursor(Qt::PointingHandCursor);
    m_bar->addAction(m_locationButton);
    // Only a granted permission tries the device position; otherwise the button jumps to the
    // default place.
    connect(m_locationButton, &QToolButton::clicked, this, [this] {
        if (m_locationPermitted)
            startDetached(_goToCurrentLocation(), QStringLiteral("chat creation: current location"));
        else
            _goToDefaultLocation();
    });

    m_mapArea = new QWidget(this);
    auto *mapLayout = new QVBoxLayout(m_mapArea);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    m_map = buildMapTileLayer(m_mapArea);
    m_map->setObjectName(QStringLiteral("chatCreateMap"));
    m_map->setZoomLimits(kMinZoom, kMaxZoom);
    m_map->moveTo({ kDefaultLocation.latitude, kDefaultLocation.longitude }, kStartZoom);
    mapLayout->addWidget(m_map);
    // The overlay is not in the map area's layout; placeOverlay sets its geometry over the whole
    // area.
    m_overlay = new CheckingOverlay(m_mapArea);
    m_overlay->hide();

    auto *divider = new QWidget(this);
    divider->setFixedHeight(4);
    divider->setStyleSheet(QStringLiteral("background: rgba(158, 158, 158, 0.45);"));

    m_form = new ChatCreateForm(firstIconAt(nowMillis), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_mapArea, 1);
    layout->addWidget(divider);
    layout->addWidget(m_form);

    // Each start restarts the countdown, so a burst of pans yields one load kReloadDelayMs after
    // the last.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kReloadDelayMs);
    connect(m_reloadTimer, &QTimer::timeout, this,
        [this] { startDetached(_loadNearbyChats(), QStringLiteral("chat creation: nearby chats")); });

    // _loadNearbyChats returns early until m_mapReady is set, so the first load has to come from
    // this signal.
    connect(m_map, &map::MapView::ready, this, [this] {
        m_mapReady = true;
        startDetached(_loadNearbyChats(), QStringLiteral("chat creation: nearby chats"));
    });
    connect(m_map, &map::MapView::cameraChanged, this, &ChatCreateScreen::onMapEvent);
    // The filter is how the screen learns of map resizes (see eventFilter).
    m_map->installEventFilter(this);
    connect(m_map, &map::MapView::tapped, this, [this](const map::MapTap &tap) { _onMapTap(tap.position); });

    connect(m_form, &ChatCreateForm::nameChanged, this, &ChatCreateScreen::updateCreateButton);
    connect(m_form, &ChatCreateForm::colorChanged, this, &ChatCreateScreen::redrawChosen);
    connect(m_form, &ChatCreateForm::createPressed, this, &ChatCreateScreen::_createChat);
    if (m_bloc)
        connect(m_bloc.get(), &BlocBase::stateChanged, this, &ChatCreateScreen::render);

    retranslate();
    // No square is chosen yet, so this starts the button disabled.
    updateCreateButton();
}

bool ChatCreateScreen::isReloadPending() const
{
    return m_reloadTimer->isActive();
}

void ChatCreateScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeOverlay();
    // The permission request and camera move run on the first show only, not each time the page
    // reappears.
    if (!m_started) {
        m_started = true;
        startDetached(_requestLocationPermission(), QStringLiteral("chat creation: location"));
    }
}

void ChatCreateScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

bool ChatCreateScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A larger map (the window widened, the layout changed) shows area whose taken squares were never loaded.
    if (watched == m_map && event->type() == QEvent::Resize && m_mapReady)
        m_reloadTimer->start();
    return QWidget::eventFilter(watched, event);
}

void ChatCreateScreen::placeOverlay()
{
    m_overlay->setGeometry(m_mapArea->rect());
    // raise keeps the dimming layer above the map, which the layout could otherwise stack on top.
    m_overlay->raise();
}

void ChatCreateScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        redrawChosen(); // the "Occupied" labels
    }
    QWidget::changeEvent(event);
}

void ChatCreateScreen::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.createChatTitle());
    // The tooltip depends on m_locationPermitted, so this is called again each time that flag
    // changes.
    m_locationButton->setToolTip(m_locationPermitted ? l10n.goToCurrentLocation() : l10n.goToDefaultLocation());
}

// ---- Location

void ChatCreateScreen::moveCamera(const GeoPoint &to, double zoom)
{
    // onMapEvent ignores the code cause, so the reload after a programmatic move is started here
    // instead.
    m_map->moveTo({ to.latitude, to.longitude }, zoom, map::CameraChangeCause::code);
    // The nearby chats of the new place: without them taken squares look free until the user pans.
    m_reloadTimer->start();
}

void ChatCreateScreen::_goToDefaultLocation()
{
    moveCamera(kDefaultLocation, kLocationZoom);
}

QCoro::Task<void> ChatCreateScreen::_goToCurrentLocation()
{
    // The screen can be destroyed while the position is awaited; every resumed step checks `alive`
    // before touching members.
    QPointer<ChatCreateScreen> alive(this);
    try {
        const DevicePosition position = co_await LocationService::instance().currentPosition();
        if (!alive)
            co_return;
        moveCamera({ position.latitude, position.longitude }, kLocationZoom);
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        qCInfo(chatCreateLog).noquote() << "current location unavailable:" << error.what();
        _goToDefaultLocation();
    }
}

QCoro::Task<void> ChatCreateScreen::_requestLocationPermission()
{
    QPointer<ChatCreateScreen> alive(this);
    LocationService &location = LocationService::instance();
    bool enabled = false;
    LocationService::Permission permission = LocationService::Permission::denied;
    // If the service check throws, `enabled` stays false and the settings hint is shown; if a
    // permission call throws, the result counts as denied and the camera goes to the default
    // place.
    try {
        enabled = co_await location.isServiceEnabled();
        if (enabled) {
            permission = co_await location.checkPermission();
            // The user is asked only while the permission reads denied; only granted enables the
            // current-position path.
            if (permission == LocationService::Permission::denied)
                permission = co_await location.requestPermission();
        }
    } catch (const std::exception &error) {
        qCInfo(chatCreateLog).noquote() << "location check failed:" << error.what();
        permission = LocationService::Permission::denied;
    }
    if (!alive)
        co_return;
    if (!enabled) {
        // No settings page to open on a desktop: say where to switch it on; the camera stays.
        m_locationPermitted = false;
        retranslate();
        showTransientBar(this, texts().locationSettingsHint());
        co_return;
    }
    m_locationPermitted = permission == LocationService::Permission::granted;
    retranslate();
    if (m_locationPermitted)
        co_await _goToCurrentLocation();
    else
        _goToDefaultLocation();
}

// ---- Nearby chats

void ChatCreateScreen::onMapEvent(map::CameraChangeCause cause)
{
    // User gestures restart the reload countdown; code moves reload on their own in moveCamera,
    // and a double tap reloads nothing.
    switch (cause) {
    case map::CameraChangeCause::drag:
    case map::CameraChangeCause::pinch:
    case map::CameraChangeCause::fling:
    case map::CameraChangeCause::wheel:
        m_reloadTimer->start();
        break;
    case map::CameraChangeCause::code:
    case map::CameraChangeCause::doubleTap:
        break;
    }
}

QCoro::Task<void> ChatCreateScreen::_loadNearbyChats()
{
    if (!m_mapReady || !m_api)
        co_return;
    QPointer<ChatCreateScreen> alive(this);
    const map::LatLngBounds bounds = m_map->visibleBounds();
    const map::LatLng centre = m_map->centre();
    // Never smaller than 0.02 degree on a side, centred on the camera when the view is smaller.
    double south = bounds.southWest.latitude;
    double north = bounds.northEast.latitude;
    double west = bounds.southWest.longitude;
    double east = bounds.northEast.longitude;
    // For example, a view 0.005° tall centred at latitude 52.0 becomes south 51.99 and north
    // 52.01.
    if (north - south < 0.02) {
        south = centre.latitude - 0.01;
        north = centre.latitude + 0.01;
    }
    if (east - west < 0.02) {
        west = centre.longitude - 0.01;
        east = centre.longitude + 0.01;
    }
    try {
        // The client takes the north-east corner first, then the south-west one.
        QList<Chat> chats = co_await m_api->getChatsInBounds(GeoPoint { north, east }, GeoPoint { south, west });
        if (!alive)
            co_return;
        // Only a successful answer replaces m_nearby and the layer; after an error the previous
        // territory stays drawn.
        m_nearby = std::move(chats);
        m_map->setLayer(chatcreatelayers::nearbyChats(m_nearby));
    } catch (const std::exception &error) {
        qCDebug(chatCreateLog).noquote() << "_loadNearbyChats error:" << error.what();
    }
}

// ---- Choosing a square

void ChatCreateScreen::_onMapTap(const map::LatLng &position)
{
    // Taps are ignored while a check or a creation runs, so two answers never race to fill
    // m_chosen.
    if (m_checking || m_creating)
        return;
    startDetached(
        _checkSquareAvailability(position.latitude, position.longitude), QStringLiteral("chat creation: availability"));
}

void ChatCreateScreen::setChecking(bool checking)
{
    m_checking = checking;
    placeOverlay();
    m_overlay->setVisible(checking);
}

QCoro::Task<void> ChatCreateScreen::_checkSquareAvailability(double latitude, double longitude)
{
    QPointer<ChatCreateScreen> alive(this);
    setChecking(true);
    // The old choice is erased from the map before the request, so a failed or occupied answer
    // leaves nothing chosen.
    m_chosen.clear();
    redrawChosen();
    QList<SquareInfo> squares;
    std::optional<QString> failure;
    try {
        // A missing client goes down the same failure path as a failed request.
        if (!m_api)
            throw StateError(QStringLiteral("no REST client"));
        const nlohmann::json data = co_await m_api->checkSquareAvailability(latitude, longitude);
        squares = SquareInfo::listFromAnswer(data);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // After the await the screen may be gone; in that case nothing of the answer touches the UI.
    if (!alive)
        co_return;
    setChecking(false);
    if (failure) {
        showTransientBar(this, texts().errorCheckingAvailability(*failure), { TransientBarKind::Error });
        updateCreateButton();
        co_return;
    }
    const std::optional<SquareInfo> central = centralSquare(squares);
    // m_chosen stays empty here, so the button stays disabled. An answer with no central square is
    // still drawn, but it cannot enable the button either.
    if (central && central->occupied) {
        // Nothing of an occupied answer is drawn.
        showTransientBar(this, texts().locationOccupiedMessage(), { TransientBarKind::Error, 3000 });
        updateCreateButton();
        co_return;
    }
    m_chosen = squares;
    redrawChosen();
    updateCreateButton();
    // Focus is given on the next event loop pass and skipped if the field has been destroyed by
    // then.
    QTimer::singleShot(0, m_form->nameField(), [field = QPointer<QLineEdit>(m_form->nameField())] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void ChatCreateScreen::redrawChosen()
{
    // A colour text that does not parse draws in the standard chat blue.
    const QColor colour = hexToColorOr(m_form->color(), kDefaultChatColor);
    m_map->setLayer(chatcreatelayers::chosenSquares(m_chosen, colour));
    // Both layers are rebuilt from m_chosen, so an empty m_chosen clears the earlier squares and
    // labels.
    m_map->setLayer(chatcreatelayers::occupiedLabels(m_chosen, texts().squareOccupied()));
}

void ChatCreateScreen::updateCreateButton()
{
    const std::optional<SquareInfo> central = centralSquare(m_chosen);
    const bool loading = m_bloc && m_bloc->is<ChatCreationLoading>();
    // Enabled only with a non-empty name, a free central square, a state holder present and
    // neither this screen nor the holder busy creating.
    m_form->setCreateEnabled(
        !m_form->name().isEmpty() && central && !central->occupied && !m_creating && !loading && m_bloc != nullptr);
}

// ---- Creating

void ChatCreateScreen::_createChat()
{
    if (m_creating || !m_bloc)
        return; // a press while a creation runs must not pay again
    // validate also shows or clears the error line under the name field.
    if (!m_form->validate())
        return;
    const std::optional<SquareInfo> central = centralSquare(m_chosen);
    if (!central)
        return;
    if (central->occupied) {
        showTransientBar(this, texts().locationOccupied(), { TransientBarKind::Error });
        return;
    }
    // With no location derived from the central square, the error text nests the availability
    // message with an empty detail.
    const std::optional<GeoPoint> location = chatLocationOf(*central);
    if (!location) {
        showTransientBar(
            this, texts().errorCreatingChat(texts().errorCheckingAvailability(QString())), { TransientBarKind::Error });
        return;
    }
    // m_creating and the frozen map block new taps and presses until render sees success or error;
    // both of those branches restore them.
    m_creating = true;
    m_map->setInteractive(false);
    updateCreateButton();
    chatcreation::CreateChatEvent event;
    event.location = *location;
    event.name = m_form->name();
    event.color = m_form->color();
    event.type = Chat::mapType;
    event.icon = m_form->icon();
    m_bloc->add(std::move(event));
}

void ChatCreateScreen::render()
{
    const ChatCreationState &state = m_bloc->state();
    // The form's spinner follows the holder's loading state on every state change.
    m_form->setCreating(std::holds_alternative<ChatCreationLoading>(state));
    if (const auto *success = std::get_if<ChatCreationSuccess>(&state)) {
        m_creating = false;
        m_map->setInteractive(true);
        updateCreateButton();
        onCreated(success->chat);
        return;
    }
    if (const auto *error = std::get_if<ChatCreationError>(&state)) {
        m_creating = false;
        m_map->setInteractive(true);
        updateCreateButton();
        const AppLocalizations l10n = texts();
        using Kind = ChatCreationError::Kind;
        switch (error->kind) {
        case Kind::emailNotVerified:
            showEmailNotVerifiedDialog(this);
            break;
        case Kind::insufficientFunds:
            showInsufficientFundsDialog(this);
            break;
        case Kind::balanceTooLow:
            showInsufficientFundsDialog(this);
            break;
        case Kind::locationTaken:
            showTransientBar(this, l10n.createChatLocationTaken(), { TransientBarKind::Error });
            break;
        case Kind::walletCheckFailed:
            showTransientBar(this, l10n.walletCheckFailed(error->detail), { TransientBarKind::Error });
            break;
        case Kind::other:
            showTransientBar(this, l10n.errorCreatingChat(error->detail), { TransientBarKind::Error });
            break;
        }
        return;
    }
    // Any other state only recomputes whether the button is enabled.
    updateCreateButton();
}

void ChatCreateScreen::onCreated(const Chat &chat)
{
    // Asks the chats list to reload so the new chat appears there.
    ChatsListBloc::triggerRefresh();
    QWidget *window = this->window();
    // Navigating replaces this page: leave the state holder's signal first.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window), context = QPointer<ChatCreateScreen>(this), chat] {
        if (!window)
            return;
        if (context)
            openChatFromMap(context, chat);
        showTransientBar(window, texts().chatCreatedSuccessfully(), { TransientBarKind::Success });
    });
}

} // namespace moxil
