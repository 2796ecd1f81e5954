#pragma once

// Every page of the application's route table, each with the arguments of one demo chat, point or user of
// every kind the dev server's demo world holds (tools/devserver/demo_data.cpp): the sweep tests walk this list.
// The list is written out, not derived from the table, so that a page added to the table without a place in
// the sweep shows up (SweepRoutes.CoverEveryPageOfTheRouteTable).

#include <QList>
#include <QString>

#include <ostream>
#include <vector>

namespace moxil::test {

struct SweepRoute {
    QString id;        // a name gtest accepts: "chat_owner", "point_details_own"
    QString routeName; // the route table's name of the page shown on top: "chat", "point-details"
    QString location;  // what the router is sent to: "/chats/11"
};

// The demo ids and names the list is built from.
namespace sweepdemo {
inline const QString ownChat = QStringLiteral("11");      // the demo user is its owner
inline const QString memberChat = QStringLiteral("12");   // a plain member
inline const QString adminChat = QStringLiteral("13");    // an admin
inline const QString outsideChat = QStringLiteral("17");  // not a member
inline const QString directChat = QStringLiteral("15");   // the direct chat with Maria
inline const QString ownPoint = QStringLiteral("203");    // made by the demo user
inline const QString otherPoint = QStringLiteral("201");  // someone else's, with phone and website
inline const QString outsidePoint = QStringLiteral("222"); // of a chat the demo user is not in
inline const QString ownUser = QStringLiteral("demo");
inline const QString otherUser = QStringLiteral("maria");
} // namespace sweepdemo

// The pages swept, one entry per kind of argument; each location is built by the router from the route's name.
QList<SweepRoute> sweepRoutes();
// The same as a standard vector, for ::testing::ValuesIn.
std::vector<SweepRoute> sweepRouteList();

// The route names of the table's pages (redirects left out), nested ones included: what sweepRoutes() must cover.
QList<QString> routeTablePageNames();

// For gtest's parameter names and failure messages.
inline std::string sweepRouteName(const SweepRoute &route) { return route.id.toStdString(); }
inline void PrintTo(const SweepRoute &route, std::ostream *out) { *out << route.location.toStdString(); }

} // namespace moxil::test
