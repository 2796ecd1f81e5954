#pragma once

// The application's one router. A location (a path with an optional query) maps to the pages it shows, found
// through the route table (route_table.cpp); "go" replaces the page stack with the pages a location matches,
// "push" puts them on top. A navigation may carry an extra value, handed to the target's builder in memory.
// The four tab routes are shown inside the main layout (the shell); every other route covers the window.

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QWidget;

namespace moxil {

class AppRouter : public QObject {
    Q_OBJECT

public:
    using Parameters = QMap<QString, QString>;

    void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {});
    void goNamed(const QString &name, const Parameters &pathParameters = {}, const Parameters &queryParameters = {},
                 const QVariant &extra = {});
    void pushNamed(const QString &name, const Parameters &pathParameters = {},
                   const Parameters &queryParameters = {}, const QVariant &extra = {});

    bool canPop() const;
    void pop();

    // The location of the top page.
    QString location() const;

    // The widget that shows the page stack (the root navigator); created at the first call, owned by the
    // caller that places it (the root component).
    QWidget *rootNavigator();

signals:
    void locationChanged(const QString &location);
};

// The one router of the process, created at its first use.
AppRouter &appRouter();

} // namespace moxil
