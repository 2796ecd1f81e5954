#pragma once

// A page that shows only a centred circular progress indicator: what a page shows while it has nothing else
// to show (the sign-in guard, a first load).

#include <QWidget>

namespace moxil {

class ProgressIndicator;

class ProgressPage : public QWidget {
    Q_OBJECT

public:
    explicit ProgressPage(QWidget *parent = nullptr);

    ProgressIndicator *indicator() const { return m_indicator; }

private:
    ProgressIndicator *m_indicator;
};

} // namespace moxil
