#pragma once

// The 56-pixel bar at the top of a page: a back button while there is a back step (the router's, or on the
// right-hand panel the panel's, which then draws no row of its own above the page), the page's title and
// optional actions at the end.

#include "presentation/widgets/keep_translated.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace moxil {

class PageAppBar : public QWidget {
    Q_OBJECT

public:
    // `name` prefixes the object names: "<name>AppBar" for the bar and "<name>Title" for the title.
    PageAppBar(const QString &title, const QString &name, QWidget *parent = nullptr);
    // A catalogue title, written again on every language change.
    PageAppBar(CatalogueText title, const QString &name, QWidget *parent = nullptr);

    void setShowsBack(bool showsBack); // false for pages that never go back (tabs)
    void addAction(QWidget *action);
    QLabel *titleLabel() const { return m_title; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followPanelBackStep();
    void updateBackButton();

    QHBoxLayout *m_layout;
    QToolButton *m_back;
    QLabel *m_title;
    bool m_showsBack = true;
    bool m_followsRouter = false;
    bool m_onPanel = false; // shows the back step of the panel page it sits in
    bool m_panelBackStep = false; // that page has somewhere to go back to
};

} // namespace moxil
