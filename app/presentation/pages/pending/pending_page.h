#pragma once

// Stands in for a page that is not built yet: an app bar (a back button while the router can go back, the
// page's name) and the inputs the route computed for it, one "key: value" line each, so the route's wiring
// can be seen and checked before the page exists.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace moxil {

class PendingPage : public QWidget {
    Q_OBJECT

public:
    using Arguments = QList<QPair<QString, QString>>;

    // An argument without a value (an absent optional input) is listed as "none".
    PendingPage(const QString &pageName, Arguments arguments, QWidget *parent = nullptr);

    QString pageName() const { return m_pageName; }
    const Arguments &arguments() const { return m_arguments; }
    bool hasArgument(const QString &key) const;
    // The argument's value; a null QString when absent or given as none.
    QString argument(const QString &key) const;

private:
    QString m_pageName;
    Arguments m_arguments;
};

} // namespace moxil
