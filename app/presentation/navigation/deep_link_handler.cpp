/*
 * Turns one link string into at most one router navigation, or a user refresh, after checking each
 * part against an anchored pattern. handle splits the link with DeepLinks::split and then branches
 * on the scheme. The app scheme is handled from the link alone. Other schemes handle "/l/" links
 * directly and send a single bare name to resolveKind, which asks the backend what the name is.
 * The router is held through a QPointer and checked again after that wait.
 */
#include "presentation/navigation/deep_link_handler.h"

#include "core/di/provider.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "platform/deep_links.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/app_router.h"

#include <QUrl>

#include <memory>

namespace moxil {

namespace {

// Compared exactly with the scheme that DeepLinks::split returns.
const QString appScheme = QStringLiteral("moxil");

// The patterns are built with anchoredPattern, so hasMatch here means the whole text matched, not
// just a part of it.
bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// The referral pattern already limits tokens to characters that QUrl leaves unencoded, so a token
// that passed it comes back unchanged.
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The kind the backend gives a name: "chat", "point" or "user"; empty on any failure or other answer.
QCoro::Task<QString> resolveKind(QString name)
{
    // Each call builds its own ApiDataSource. Any exception is caught, so the task never fails. An
    // answer must be an object with a string "entity_type": {"entity_type":"chat"} gives "chat",
    // while {"entity_type":3} or an array gives an empty text.
    try {
        ApiDataSource api(std::make_shared<HttpClient>(QStringLiteral("the deep-link handler")));
        const nlohmann::json answer = co_await api.resolveUsername(std::move(name));
        if (!answer.is_object())
            co_return QString();
        const auto type = answer.find("entity_type");
        if (type == answer.end() || !type->is_string())
            co_return QString();
        co_return QString::fromStdString(type->get<std::string>());
    } catch (...) {
        co_return QString(); // an unknown name, an offline backend: the link does nothing
    }
}

} // namespace

DeepLinkHandler::DeepLinkHandler(AppRouter &router)
    : m_router(&router)
{
}

DeepLinkHandler::DeepLinkHandler()
    : DeepLinkHandler(appRouter())
{
}

const QRegularExpression &DeepLinkHandler::_messageIdRe()
{
    // Five groups of hex digits, 8-4-4-4-12, in either case. It is compiled once, on the first
    // call.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return pattern;
}

const QRegularExpression &DeepLinkHandler::_usernameRe()
{
    // 1 to 50 letters, digits, underscores, dots or dashes.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_.-]{1,50}")));
    return pattern;
}

const QRegularExpression &DeepLinkHandler::_referralTokenRe()
{
    // 1 to 128 letters, digits, underscores or dashes; unlike names, no dots.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{1,128}")));
    return pattern;
}

QCoro::Task<void> DeepLinkHandler::handle(QString link) const
{
    // Only locals from here on: the handler may be gone when the backend answers.
    const QPointer<AppRouter> router = m_router;
    const std::optional<DeepLinks::Parts> parts = DeepLinks::split(link);
    // A link that split cannot read, or a router already gone, ends the task without any
    // navigation.
    if (!router || !parts)
        co_return;
    const QString &scheme = parts->scheme;
    const QString &host = parts->host;
    const QStringList &segments = parts->segments;

    if (scheme == appScheme) {
        if (host.isEmpty())
            co_return;
        // The AuthBloc is found from the root navigator, so before that navigator exists the link
        // does nothing. Any segments are ignored.
        if (host == QLatin1String("email-verified")) {
            const QWidget *navigator = router->existingRootNavigator();
            if (!navigator)
                co_return;
            if (AuthBloc *auth = lookup<AuthBloc>(navigator))
                auth->add(RefreshUserEvent{});
            co_return;
        }
        if (host == QLatin1String("referral") && !segments.isEmpty()) {
            if (matchesWhole(_referralTokenRe(), segments.first()))
                router->go(QStringLiteral("/auth/register?referralToken=") + encodeComponent(segments.first()));
            co_return;
        }
        if (!matchesWhole(_usernameRe(), host))
            co_return;
        // A bare name is pushed over the current stack, while a name with a message id uses go and
        // replaces it.
        if (segments.isEmpty())
            router->push(QStringLiteral("/chats/") + host);
        else if (matchesWhole(_messageIdRe(), segments.first()))
            router->go(QStringLiteral("/chats/%1?messageId=%2").arg(host, segments.first()));
        co_return;
    }

    // For schemes other than moxil the host is never looked at; only the path segments decide.
    if (segments.isEmpty())
        co_return;
    if (segments.first() == QLatin1String("l")) {
        // Three or more segments open a message and exactly two open a user. A lone "l" does
        // nothing.
        if (segments.size() >= 3) {
            if (matchesWhole(_usernameRe(), segments.at(1)) && matchesWhole(_messageIdRe(), segments.at(2)))
                router->go(QStringLiteral("/chats/%1?messageId=%2").arg(segments.at(1), segments.at(2)));
        } else if (segments.size() == 2) {
            if (matchesWhole(_usernameRe(), segments.at(1)))
                router->push(QStringLiteral("/users/") + segments.at(1));
        }
        co_return;
    }
    if (segments.size() != 1 || !matchesWhole(_usernameRe(), segments.first()))
        co_return;

    const QString name = segments.first();
    const QString kind = co_await resolveKind(name);
    // The router may have been destroyed while the backend answered.
    if (!router)
        co_return;
    // An empty or unknown kind leads to no navigation.
    if (kind == QLatin1String("chat"))
        router->push(QStringLiteral("/chats/") + name);
    else if (kind == QLatin1String("point"))
        router->push(QStringLiteral("/point/") + name);
    else if (kind == QLatin1String("user"))
        router->push(QStringLiteral("/users/") + name);
}

} // namespace moxil
