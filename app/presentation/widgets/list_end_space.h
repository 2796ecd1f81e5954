#pragma once

// Room after the last row of a list that scrolls per pixel, so that the buttons floating over the list's
// bottom corner never cover its end: scrolled to the bottom, the last row stands above them. The list keeps
// its height and its rows pass under the buttons while scrolling, as in any list with a floating button.
// The room holds whenever the list's rows or size change (also while it is hidden), and the keyboard's move
// to the last row scrolls to the very end.

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;

namespace moxil {

class ListEndSpace : public QObject {
    Q_OBJECT

public:
    // The room of `view` (made on first use, owned by the view).
    static ListEndSpace *of(QAbstractItemView *view);

    int space() const { return m_space; }
    // Pixels of room below the last row; 0 takes it away.
    void setSpace(int pixels);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ListEndSpace(QAbstractItemView *view);
    void follow();
    void apply();
    void scrollToEndAtLastRow();

    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QItemSelectionModel> m_selection;
    int m_space = 0;
    bool m_applying = false;
};

} // namespace moxil
