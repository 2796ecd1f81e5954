#pragma once

// Tells whoever follows the signed-in session that the backend refused the stored token: every HttpClient
// emits unauthorized() after a 401 reply, once it has deleted the token and before the caller sees the
// error. One instance per process, living on the UI thread.

#include <QObject>

namespace moxil {

class UnauthorizedNotifier : public QObject {
    Q_OBJECT

public:
    static UnauthorizedNotifier &instance();

signals:
    void unauthorized();

private:
    UnauthorizedNotifier() = default;
};

} // namespace moxil
