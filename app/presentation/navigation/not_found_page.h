#pragma once

// The router's page for a location that matches no route: the title "Page Not Found", the error's text and a
// "Home" button that goes to "/".

#include <QString>
#include <QWidget>

namespace moxil {

class NotFoundPage : public QWidget {
    Q_OBJECT

public:
    // An empty `error` shows "page not found".
    explicit NotFoundPage(const QString &error, QWidget *parent = nullptr);

    QString errorText() const { return m_error; }

private:
    QString m_error;
};

} // namespace moxil
