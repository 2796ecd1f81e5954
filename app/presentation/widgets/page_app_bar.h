#pragma once

// The 56-pixel bar at the top of a routed page: a back button while the router has a back step, the page's title
// and optional actions at the end. Inside the right-hand panel the back button stays hidden, since the panel
// draws its own back step above its pages.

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
    void updateBackButton();

    QHBoxLayout *m_layout;
    QToolButton *m_back;
    QLabel *m_title;
    bool m_showsBack = true;
    bool m_followsRouter = false;
};

} // namespace moxil
