/*
 * Turns a target (a chat, its map or info, a point, the wallet) into a named router location and
 * hands it to openPage, or to openRoute for the wallet. The local helper fills one path parameter
 * and an optional query, so each opener only supplies the route name, the parameter's key and its
 * value.
 */
#include "presentation/pages/profile/accounts_navigation.h"

#include "presentation/navigation/app_router.h"

#include <QWidget>

namespace moxil {

namespace {

// The query defaults to empty, so only openChatFrom adds anything after the path.
QString named(QWidget *context, const QString &name, const QString &key, const QString &value,
    const AppRouter::Parameters &query = {})
{
    return routerFor(context).namedLocation(name, { { key, value } }, query);
}

} // namespace

void openChatMapFrom(QWidget *context, const QString &chatId)
{
    openPage(context, { named(context, QStringLiteral("chat-map"), QStringLiteral("chatId"), chatId) });
}

void openPointDetailsFrom(QWidget *context, const QString &pointId)
{
    openPage(context, { named(context, QStringLiteral("point-details"), QStringLiteral("pointId"), pointId) });
}

// The query carries "messageId" only when one is given, and an empty name travels as a null
// QVariant rather than an empty string.
void openChatFrom(QWidget *context, const QString &chatId, const QString &name, const std::optional<QString> &messageId)
{
    AppRouter::Parameters query;
    if (messageId)
        query.insert(QStringLiteral("messageId"), *messageId);
    openPage(context,
        { named(context, QStringLiteral("chat"), QStringLiteral("chatId"), chatId, query),
            name.isEmpty() ? QVariant() : QVariant(name) });
}

void openChatInfoFrom(QWidget *context, const QString &chatId)
{
    openPage(context, { named(context, QStringLiteral("chat-info"), QStringLiteral("chatId"), chatId) });
}

void openWalletRouteFrom(QWidget *context)
{
    openRoute(context, { routerFor(context).namedLocation(QStringLiteral("wallet")) });
}

} // namespace moxil
