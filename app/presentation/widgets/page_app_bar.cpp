#include "presentation/widgets/page_app_bar.h"

#include "core/theme/material_icons.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace moxil {

PageAppBar::PageAppBar(CatalogueText title, const QString &name, QWidget *parent)
    : PageAppBar(QString(), name, parent)
{
    keepTranslated(m_title, [label = m_title, title] { label->setText(translated(title)); });
}

PageAppBar::PageAppBar(const QString &title, const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name + QStringLiteral("AppBar"));
    setFixedHeight(56);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(16, 0, 16, 0);
    m_layout->setSpacing(8);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(backArrowIcon());
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_onPanel)
            takePanelBackStep(this);
        else
            closePage(this); // the router's back step
    });
    m_layout->addWidget(m_back);

    // A long title is cut with an ellipsis rather than widening the page; one that almost fits (a long German
    // word beside the desktop column's actions) is set smaller first.
    auto *titleLabel = new ElidedLabel(title, this);
    titleLabel->setMinimumPixelSize(15);
    m_title = titleLabel;
    m_title->setObjectName(name + QStringLiteral("Title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_layout->addWidget(m_title, 1);
}

void PageAppBar::setShowsBack(bool showsBack)
{
    m_showsBack = showsBack;
    if (!showsBack && m_onPanel) {
        drawPanelBackStep(this, nullptr); // the panel's own row offers the step again
        m_onPanel = false;
    }
    followPanelBackStep();
    updateBackButton();
}

void PageAppBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_layout->addWidget(action);
}

void PageAppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_followsRouter)
        m_followsRouter = followRouter(this, [this] { updateBackButton(); });
    followPanelBackStep();
    updateBackButton();
}

void PageAppBar::followPanelBackStep()
{
    // On a panel page the bar shows the panel's back step beside the title: one bar, as on the narrow layout.
    if (m_showsBack && !m_onPanel) {
        m_onPanel = drawPanelBackStep(this, [this](bool shown) {
            m_panelBackStep = shown;
            updateBackButton();
        });
    }
}

void PageAppBar::updateBackButton()
{
    const bool visible = m_showsBack && (m_onPanel ? m_panelBackStep : routeHasBackStep(this));
    m_back->setVisible(visible);
    // The title keeps the usual 16-pixel inset when no back button stands before it.
    m_layout->setContentsMargins(visible ? 8 : 16, 0, 16, 0);
}

} // namespace moxil
