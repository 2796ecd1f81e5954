#include "presentation/pages/profile/security_settings_page.h"

#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

enum BodyPage { LoadingPage, ErrorPage, EmptyPage, ListPage };
const QColor kRed(0xE5, 0x39, 0x35);

QString textOf(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

bool isCurrent(const nlohmann::json &session)
{
    const auto found = session.find("is_current");
    return found != session.end() && found->is_boolean() && found->get<bool>();
}

QLabel *line(QWidget *parent, const QString &text, bool grey)
{
    auto *label = new QLabel(text, parent);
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
    bar->addAction(m_revokeAll);

    m_body = new QStackedWidget(this);
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("securitySpinner"));
    m_body->addWidget(centredColumn(m_body, QStringLiteral("securityLoading"), spinner));
    auto *errorPage = new QWidget;
    m_errorHost = new QVBoxLayout(errorPage);
    m_errorHost->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(errorPage);
    auto *empty = new QLabel;
    empty->setObjectName(QStringLiteral("securityEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    keepTranslated(empty, [empty] { empty->setText(currentTexts().securityNoSessions()); });
    m_body->addWidget(empty);
    auto *list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 8, 0, 8);
    m_listLayout->setSpacing(0);
    m_body->addWidget(scrollingBody(m_body, list, QStringLiteral("securityScroll")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    render();
}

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
    if (text.isEmpty())
        return QStringLiteral("—");
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return text;
    return QLocale(LocaleService::currentLanguageCode())
        .toString(at.toLocalTime(), QStringLiteral("dd MMM yyyy, HH:mm"));
}

void SecuritySettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startDetached(_load(), QStringLiteral("Sessions"));
    }
}

QCoro::Task<void> SecuritySettingsPage::_load()
{
    QPointer<SecuritySettingsPage> alive(this);
    m_loading = true;
    m_error.clear();
    render();
    QString failure;
    nlohmann::json sessions;
    try {
        sessions = co_await sl.get<ApiDataSource>()->getSessions();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = currentTexts().somethingWentWrong();
    }
    if (!alive)
        co_return;
    m_loading = false;
    if (failure.isEmpty())
        m_sessions = sessions.is_array() ? sessions : nlohmann::json::array();
    m_error = failure;
    render();
}

void SecuritySettingsPage::render()
{
    bool othersExist = false;
    for (const nlohmann::json &session : m_sessions)
        othersExist = othersExist || (session.is_object() && !isCurrent(session));
    m_revokeAll->setVisible(othersExist);
    if (m_loading) {
        m_body->setCurrentIndex(LoadingPage);
        return;
    }
    if (!m_error.isEmpty()) {
        while (QLayoutItem *item = m_errorHost->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_errorHost->addWidget(
            errorColumn(nullptr, QStringLiteral("securityError"), 64, m_error, &AppLocalizations::retry,
                QStringLiteral("securityRetry"), [this] { startDetached(_load(), QStringLiteral("Sessions")); }));
        m_body->setCurrentIndex(ErrorPage);
        return;
    }
    if (m_sessions.empty()) {
        m_body->setCurrentIndex(EmptyPage);
        return;
    }
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bool first = true;
    for (const nlohmann::json &session : m_sessions) {
        if (!session.is_object())
            continue;
        if (!first)
            m_listLayout->addWidget(horizontalDivider(nullptr));
        first = false;
        m_listLayout->addWidget(sessionTile(session));
    }
    m_listLayout->addStretch(1);
    m_body->setCurrentIndex(ListPage);
}

QWidget *SecuritySettingsPage::sessionTile(const nlohmann::json &session)
{
    const AppLocalizations t = currentTexts();
    const ColorScheme &scheme = AppTheme::current();
    const qint64 id = session.value("id", nlohmann::json(0)).is_number() ? session["id"].get<qint64>() : 0;
    const bool current = isCurrent(session);
    const QString os = textOf(session, "os");
    const QString version = textOf(session, "app_version");
    const QString device = textOf(session, "device_name");

    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("securitySession%1").arg(id));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *icon = new QLabel(tile);
    icon->setPixmap(
        materialPixmap(deviceIcon(os), current ? scheme.primary : secondaryTextColor(), 36, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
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
    if (const QString ip = textOf(session, "last_ip"); !ip.isEmpty())
        texts->addWidget(line(tile, t.securityIpAddress(ip), false));
    texts->addWidget(line(tile, t.securityLastActive(sessionTime(textOf(session, "last_seen_at"))), true));
    texts->addWidget(line(tile, t.securityCreatedAt(sessionTime(textOf(session, "created_at"))), true));
    row->addLayout(texts, 1);

    if (!current) {
        auto *revoke = new QToolButton(tile);
        revoke->setObjectName(QStringLiteral("securityRevoke%1").arg(id));
        revoke->setIcon(materialIcon(QStringLiteral("logout"), kRed, 22));
        revoke->setIconSize(QSize(22, 22));
        revoke->setToolTip(t.securityRevokeSession());
        revoke->setCursor(Qt::PointingHandCursor);
        connect(revoke, &QToolButton::clicked, this,
            [this, id] { startDetached(_revoke(id), QStringLiteral("Ending a session")); });
        row->addWidget(revoke, 0, Qt::AlignVCenter);
    }
    return tile;
}

QCoro::Task<void> SecuritySettingsPage::_revoke(qint64 id)
{
    QPointer<SecuritySettingsPage> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->revokeSession(id);
    } catch (const std::exception &e) {
        if (alive)
            showTransientBar(
                this, currentTexts().errorWithMessage(QString::fromUtf8(e.what())), { TransientBarKind::Error });
        co_return;
    }
    if (!alive)
        co_return;
    co_await _load();
    if (alive)
        showTransientBar(this, currentTexts().securitySessionRevoked(), { TransientBarKind::Default, 4000 });
}

void SecuritySettingsPage::confirmRevokeAll()
{
    const AppLocalizations t = currentTexts();
    QPointer<SecuritySettingsPage> alive(this);
    showAlertDialog(this, QStringLiteral("revokeAllDialog"), t.securityRevokeAllTitle(), t.securityRevokeAllMessage(),
        { AlertAction { QStringLiteral("revokeAllCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("revokeAllConfirm"), t.securityRevokeAll(), AlertAction::Kind::Text, [alive] {
                             if (alive)
                                 startDetached(alive->_revokeAll(), QStringLiteral("Ending all sessions"));
                         } } });
}

QCoro::Task<void> SecuritySettingsPage::_revokeAll()
{
    QPointer<SecuritySettingsPage> alive(this);
    try {
        co_await sl.get<ApiDataSource>()->revokeAllSessions();
    } catch (const std::exception &e) {
        if (alive)
            showTransientBar(
                this, currentTexts().errorWithMessage(QString::fromUtf8(e.what())), { TransientBarKind::Error });
        co_return;
    }
    if (!alive)
        co_return;
    co_await _load();
    if (alive)
        showTransientBar(this, currentTexts().securityAllRevoked(), { TransientBarKind::Default, 4000 });
}

} // namespace moxil
