#pragma once

// Room after the last row of a list that scrolls per pixel, so that the buttons floating over the list's
// bottom corner never cover its end: scrolled to the bottom, the last row stands above them. The list keeps
// its height and its rows pass under the buttons while scrolling, as in any list with a floating button.

#include <QObject>
#include <QPointer>

class QAbstractItemView;

namespace moxil {

class ListEndSpace : public QObject {
    Q_OBJECT

public:
    // The room of `view` (made on first use, owned by the view).
    static ListEndSpace *of(QAbstractItemView *view);

    int space() const { return m_space; }
    // Pixels of room below the last row; 0 takes it away.
    void setSpace(int pixels);

private:
    explicit ListEndSpace(QAbstractItemView *view);
    void apply();

    QPointer<QAbstractItemView> m_view;
    int m_space = 0;
    bool m_applying = false;
};

} // namespace moxil
