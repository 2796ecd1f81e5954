/*
 * Lists the account's sessions inside a ListStateBody. _load fetches them into m_sessions. render
 * then shows or hides the revoke-all button and refreshes the body, which asks sessionTiles for
 * one tile per JSON object. Both the per-tile revoke buttons and the confirmed revoke-all go
 * through _endSessions: it awaits the request, reloads the list and then shows a bar. The first
 * show starts the initial load, and the body's retry action starts another.
 */
#include "presentation/pages/profile/security_settings_page.h"

#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/date_time.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/profile/list_state_body.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// The same red as the revoke-all text, used for the per-session revoke icon.
const QColor kRed(0xE5, 0x39, 0x35);

// The string under key, or an empty string when the key is missing or holds a non-string such as a
// number or null.
QString textOf(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// True only for a JSON boolean true; a missing key or a string "true" counts as not current, so
// such a session gets a revoke button.
bool isCurrent(const nlohmann::json &session)
{
    const auto found = session.find("is_current");
    return found != session.end() && found->is_boolean() && found->get<bool>();
}

QLabel *line(QWidget *parent, const QString &text, bool grey)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so values sent by the server are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setFontPx(label, 12);
    if (grey)
        label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    return label;
}

} // namespace

SecuritySettingsPage::SecuritySettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("securitySettingsPage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::securitySettings, QStringLiteral("security"), this);
    m_revokeAll = new QPushButton;
    m_revokeAll->setObjectName(QStringLiteral("securityRevokeAll"));
    m_revokeAll->setProperty("variant", QStringLiteral("text"));
    m_revokeAll->setStyleSheet(QStringLiteral("color: #E53935;"));
    m_revokeAll->setCursor(Qt::PointingHandCursor);
    keepTranslated(m_revokeAll, [this] { m_revokeAll->setText(currentTexts().securityRevokeAll()); });
    connect(m_revokeAll, &QPushButton::clicked, this, &SecuritySettingsPage::confirmRevokeAll);
    markNoLanding(m_revokeAll); // ending sessions is never where the page's first focus falls
    bar->addAction(m_revokeAll);

    auto *empty = new QLabel;
    empty->setObjectName(QStringLiteral("securityEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    keepTranslated(empty, [empty] { empty->setText(currentTexts().securityNoSessions()); });
    // The body gets the empty-state label, the tile factory, the retry label and a retry action
    // that starts a new load.
    m_body = new ListStateBody(
        QStringLiteral("security"), empty, [this] { return sessionTiles(); }, &AppLocalizations::retry,
        [this] { startDetached(_load(), QStringLiteral("Sessions")); }, this);
    m_body->setListMargins(0, 8, 0, 8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    // Runs once with the empty array, so the revoke-all button is hidden until sessions arrive.
    render();
}

// Compares case-insensitively: "MacOS" becomes "macos" and gives laptop_mac. Any unlisted or empty
// text gives the generic devices icon.
QString SecuritySettingsPage::deviceIcon(const QString &os)
{
    const QString lower = os.toLower();
    if (lower == QLatin1String("android"))
        return QStringLiteral("android");
    if (lower == QLatin1String("ios"))
        return QStringLiteral("phone_iphone");
    if (lower == QLatin1String("web"))
        return QStringLiteral("language");
    if (lower == QLatin1String("macos"))
        return QStringLiteral("laptop_mac");
    if (lower == QLatin1String("windows"))
        return QStringLiteral("laptop_windows");
    if (lower == QLatin1String("linux"))
        return QStringLiteral("computer");
    return QStringLiteral("devices");
}

QString SecuritySettingsPage::sessionTime(const QString &text)
{
    // An empty text becomes a dash, and a text the ISO reader rejects is returned unchanged. A
    // parsed stamp is shown in local time as day, short month name in the interface language, year
    // and 24-hour time.
    if (text.isEmpty())
        return QStringLiteral("—");
    // The backend's stamps carry microseconds and a zone; the one ISO reader takes every form it sends.
    const std::optional<DateTime> at = DateTime::parseIso(text);
    if (!at)
        return text;
    return QLocale(LocaleService::currentLanguageCode())
        .toString(QDateTime::fromMSecsSinceEpoch(at->toMillis()).toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
}

void SecuritySettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads once per page; later shows keep the current list.
    if (!m_started) {
        m_started = true;
        startDetached(_load(), QStringLiteral("Sessions"));
    }
}

QCoro::Task<void> SecuritySettingsPage::_load()
{
    QPointer<SecuritySettingsPage> alive(this);
    // The body runs the request and handles its own loading and error states; when it yields no
    // value, m_sessions and the tiles stay as they were.
    const std::optional<nlohmann::json> sessions
        = co_await m_body->load([] { return sl.get<ApiDataSource>()->getSessions(); });
    if (!alive || !sessions)
        co_return;
    // A response that is not an array is treated as no sessions.
    m_sessions = sessions->is_array() ? *sessions : nlohmann::json::array();
    render();
}

bool SecuritySettingsPage::isLoading() const
{
    return m_body->isLoading();
}

void SecuritySettingsPage::render()
{
    bool othersExist = false;
    // True once any object entry is not the current one, e.g. a list holding only the current
    // session hides the button. Non-object entries are ignored.
    for (const nlohmann::json &session : m_sessions)
        othersExist = othersExist || (session.is_object() && !isCurrent(session));
    m_revokeAll->setVisible(othersExist);
    m_body->refresh();
}

QList<QWidget *> SecuritySettingsPage::sessionTiles()
{
    QList<QWidget *> tiles;
    for (const nlohmann::json &session : m_sessions) {
        // Non-object entries get no tile, matching render's count.
        if (session.is_object())
            tiles << sessionTile(session);
    }
    return tiles;
}

QWidget *SecuritySettingsPage::sessionTile(const nlohmann::json &session)
{
    const AppLocalizations t = currentTexts();
    const ColorScheme &scheme = AppTheme::current();
    // Without a numeric id there is nothing to end: such a tile offers no revoke button.
    const auto idField = session.find("id");
    // Only a JSON integer counts; a string id gives no value, and the tile then has no revoke
    // button.
    const std::optional<qint64> id = idField != session.end() && idField->is_number_integer()
        ? std::optional<qint64>(idField->get<qint64>())
        : std::nullopt;
    const bool current = isCurrent(session);
    const QString os = textOf(session, "os");
    const QString version = textOf(session, "app_version");
    const QString device = textOf(session, "device_name");

    auto *tile = new QWidget;
    // Tiles without an id are all named "securitySession0".
    tile->setObjectName(QStringLiteral("securitySession%1").arg(id.value_or(0)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *icon = new QLabel(tile);
    icon->setObjectName(QStringLiteral("securityDeviceIcon"));
    icon->setProperty("iconName", deviceIcon(os));
    icon->setPixmap(
        materialPixmap(deviceIcon(os), current ? scheme.primary : secondaryTextColor(), 36, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // The title falls back from the device name to the os text, then to the generic device label.
    auto *title = new QLabel(!device.isEmpty() ? device : !os.isEmpty() ? os : t.securityDevice(), tile);
    title->setTextFormat(Qt::PlainText);
    setFontPx(title, 15, QFont::DemiBold);
    titleRow->addWidget(title);
    if (current) {
        auto *badge = new QLabel(t.securityCurrentSession(), tile);
        badge->setObjectName(QStringLiteral("securityCurrentBadge"));
        setFontPx(badge, 11, QFont::DemiBold);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                 .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (!os.isEmpty() || !version.isEmpty())
        texts->addWidget(line(tile, os + (version.isEmpty() ? QString() : QStringLiteral(" · v") + version), false));
    // The address line appears only when an IP is sent.
    if (const QString ip = textOf(session, "last_ip"); !ip.isEmpty())
        texts->addWidget(line(tile, t.securityIpAddress(ip), false));
    // Both time lines are always shown, with a dash for a missing stamp.
    texts->addWidget(line(tile, t.securityLastActive(sessionTime(textOf(session, "last_seen_at"))), true));
    texts->addWidget(line(tile, t.securityCreatedAt(sessionTime(textOf(session, "created_at"))), true));
    row->addLayout(texts, 1);

    // Only other sessions with a numeric id can be ended from their tile.
    if (!current && id) {
        auto *revoke = new QToolButton(tile);
        revoke->setObjectName(QStringLiteral("securityRevoke%1").arg(*id));
        revoke->setIcon(materialIcon(QStringLiteral("logout"), kRed, 22));
        revoke->setIconSize(QSize(22, 22));
        revoke->setToolTip(t.securityRevokeSession());
        revoke->setCursor(Qt::PointingHandCursor);
        markNoLanding(revoke); // ends the session at once: no first focus for Enter to press
        // GCC 12 takes the id copied out of the checked optional for possibly uninitialised once the connection
        // is inlined (a false report: the branch has checked it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        connect(revoke, &QToolButton::clicked, this,
            [this, id = *id] { startDetached(_revoke(id), QStringLiteral("Ending a session")); });
#pragma GCC diagnostic pop
        row->addWidget(revoke, 0, Qt::AlignVCenter);
    }
    return tile;
}

QCoro::Task<void> SecuritySettingsPage::_revoke(qint64 id)
{
    // The id is captured by value, so the request made later in _endSessions uses this tile's
    // session.
    return _endSessions(
        [id] { return sl.get<ApiDataSource>()->revokeSession(id); }, &AppLocalizations::securitySessionRevoked);
}

QCoro::Task<void> SecuritySettingsPage::_revokeAll()
{
    return _endSessions(
        [] { return sl.get<ApiDataSource>()->revokeAllSessions(); }, &AppLocalizations::securityAllRevoked);
}

QCoro::Task<void> SecuritySettingsPage::_endSessions(std::function<QCoro::Task<void>()> request, CatalogueText done)
{
    // The page may close while the request is awaited, so every use of this after an await is
    // checked.
    QPointer<SecuritySettingsPage> alive(this);
    try {
        co_await request();
    } catch (const std::exception &e) {
        // A refusal leaves the list as it was.
        if (alive)
            showTransientBar(this, currentTexts().errorWithMessage(failureString(e)), { TransientBarKind::Error });
        co_return;
    }
    if (!alive)
        co_return;
    // The list is reloaded before the success bar, so the bar appears over the updated tiles. This
    // call bypasses m_started, which only guards the first show.
    co_await _load();
    if (alive)
        showTransientBar(this, translated(done), { TransientBarKind::Default, 4000 });
}

void SecuritySettingsPage::confirmRevokeAll()
{
    const AppLocalizations t = currentTexts();
    // The dialog can outlive the page; the confirm action checks this pointer before starting
    // _revokeAll. Cancel has no action.
    QPointer<SecuritySettingsPage> alive(this);
    showAlertDialog(this, QStringLiteral("revokeAllDialog"), t.securityRevokeAllTitle(), t.securityRevokeAllMessage(),
        { AlertAction { QStringLiteral("revokeAllCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("revokeAllConfirm"), t.securityRevokeAll(), AlertAction::Kind::Destructive, [alive] {
                             if (alive)
                                 startDetached(alive->_revokeAll(), QStringLiteral("Ending all sessions"));
                         } } });
}

} // namespace moxil
