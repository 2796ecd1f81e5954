#pragma once

// The page of the route "/checkin": an app bar and a notice that there is nothing to show. No screen leads
// here; check-ins happen from the map.

#include <QWidget>

namespace moxil {

class CheckinScreen : public QWidget {
    Q_OBJECT

public:
    explicit CheckinScreen(QWidget *parent = nullptr);
};

} // namespace moxil
