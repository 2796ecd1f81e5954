#include "presentation/shell/main_layout.h"

#include "core/di/provider.h"
#include "core/theme/app_theme.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/page_leaving.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_placeholder.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/map/panel_map_page.h"
#include "presentation/shell/create_sheet.h"
#include "presentation/shell/navigation_bars.h"
#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "presentation/widgets/email_verification_banner.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <algorithm>

namespace moxil {

namespace {
constexpr int kFloatingButtonMargin = 16;

// The map page the Map tab handed to the panel when the window widened from it. While the panel still holds
// it, the window narrowed again goes back to the Map tab rather than to the tab the widening showed. There is
// one panel in the process, so one such page, whichever layout holds the panel by then.
QPointer<QWidget> mapTabPageOnPanel;

// What the tab page's app-bar buttons ask of the frame: the create sheet, and the map in the panel.
class FrameActions : public ShellActions {
public:
    void openCreateSheet(QWidget *context) override { showCreateBottomSheet(context); }
    void showMapInPanel() override { moxil::showMapInPanel(); }
    bool isDesktopLayout(const QWidget *context) const override
    {
        for (const QWidget *w = context; w; w = w->parentWidget()) {
            if (auto *layout = qobject_cast<const MainLayout *>(w))
                return layout->isDesktopLayout();
        }
        return false;
    }
};
} // namespace

MainLayout::MainLayout(QWidget *child, int selectedIndex, QWidget *floatingActionButton, QWidget *parent)
    : QWidget(parent)
    , m_child(child ? child : new QWidget())
    , m_fab(floatingActionButton)
    , m_selectedIndex(selectedIndex)
    , m_row(new QHBoxLayout(this))
    , m_leftColumn(new QWidget(this))
    , m_banner(new EmailVerificationBanner(m_leftColumn))
    , m_bottomBar(new BottomNavBar(selectedIndex, m_leftColumn))
    , m_desktopBar(new DesktopNavBar(selectedIndex, m_leftColumn))
    , m_divider(new QFrame(this))
{
    setObjectName(QStringLiteral("mainLayout"));
    static FrameActions frameActions;
    provide<ShellActions>(this, &frameActions);
    m_leftColumn->setObjectName(QStringLiteral("mainLayoutLeftColumn"));
    m_divider->setObjectName(QStringLiteral("mainLayoutDivider"));

    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addWidget(m_leftColumn, 1);
    m_row->addWidget(m_divider);

    auto *column = new QVBoxLayout(m_leftColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_banner);
    m_child->setParent(m_leftColumn);
    column->addWidget(m_child, 1);
    column->addWidget(m_bottomBar);
    column->addWidget(m_desktopBar);

    m_divider->setFrameShape(QFrame::NoFrame);
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, AppTheme::current().outlineVariant);
    m_divider->setPalette(dividerPalette);

    if (m_fab) {
        m_fab->setParent(this);
        m_fab->installEventFilter(this);
    }

    for (NavigationBar *bar :
        { static_cast<NavigationBar *>(m_bottomBar), static_cast<NavigationBar *>(m_desktopBar) }) {
        // The tabs are a way out of the page, not into it: a page's first focus lands in the page itself.
        markNoLanding(bar);
        // A tab replaces the current location; it is never pushed on top of it.
        connect(bar, &NavigationBar::destinationSelected, this,
            [](const QString &routeName) { appRouter().goNamed(routeName); });
    }

    m_desktop = true; // so that the first choice below applies every part
    applyLayout(false);
}

MainLayout::~MainLayout() = default;

RightPanelStack *MainLayout::rightPanel() const
{
    return ownsPanel() ? m_panel.data() : nullptr;
}

bool MainLayout::ownsPanel() const
{
    return m_panel && m_panel->parentWidget() == this;
}

QSize MainLayout::minimumSizeHint() const
{
    // The narrow layout's column: the banner (when shown) and the tab page over the bottom bar (hidden in the
    // desktop layout). Not the layout's own minimum, which on the way between the layouts holds parts of both
    // (the column's fixed width, the panel) while showing a part lays the window out at once.
    QSize size(0, 0);
    for (QWidget *part : { static_cast<QWidget *>(m_banner), m_child }) {
        const QSize partMinimum = QWidgetItem(part).minimumSize(); // nothing for a hidden part
        size = QSize(std::max(size.width(), partMinimum.width()), size.height() + partMinimum.height());
    }
    const QSize bar = m_bottomBar->minimumSizeHint().expandedTo(m_bottomBar->minimumSize());
    return QSize(std::max(size.width(), bar.width()), size.height() + bar.height());
}

bool MainLayout::isDesktopLayout() const
{
    return m_desktop;
}

int MainLayout::selectedIndex() const
{
    return m_selectedIndex;
}

void MainLayout::setUnreadCount(qint64 count)
{
    m_unreadCount = count;
    m_bottomBar->setUnreadCount(count);
    m_desktopBar->setUnreadCount(count);
}

bool MainLayout::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && !m_sized && window() != this) {
        // Placed in a window but not laid out yet: choose by the window's width at once, so that a layout
        // replacing another one (a tab change) takes over its panel before the old one goes.
        applyLayout(window()->width() >= kDesktopMinWidth);
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        placeFloatingButton();
    // The state holders are provided above the layout, so they can be found only once it is placed.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        followHolders();
        m_banner->followAuthBloc();
    }
    return QWidget::event(event);
}

void MainLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_sized = true;
    applyLayout(event->size().width() >= kDesktopMinWidth);
    placeFloatingButton();
}

bool MainLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fab && event->type() == QEvent::LayoutRequest)
        placeFloatingButton();
    return QWidget::eventFilter(watched, event);
}

void MainLayout::applyLayout(bool desktop)
{
    if (desktop == m_desktop)
        return;
    m_desktop = desktop;

    // The focus on an item of the bar that goes moves to the same item of the bar that comes.
    QWidget *comingBar = desktop ? static_cast<QWidget *>(m_desktopBar) : m_bottomBar;
    QWidget *goingBar = desktop ? static_cast<QWidget *>(m_bottomBar) : m_desktopBar;
    keepFocusAcross(goingBar, comingBar, [comingBar, goingBar] {
        comingBar->show();
        goingBar->hide();
    });
    m_divider->setVisible(desktop);
    if (m_fab)
        m_fab->setVisible(!desktop);

    // The panel comes before and goes before the column changes its width: the column's pages resize at once
    // and ask then whether the panel is on screen.
    if (desktop) {
        // There is one panel: a layout that replaces another takes its panel over with the pages in it.
        RightPanelStack *panel = RightPanelController::instance()->panelStack();
        if (!panel)
            panel = new RightPanelStack(new RightPanelPlaceholder());
        m_panel = panel;
        m_row->addWidget(panel, 1);
        panel->show();
        m_leftColumn->setFixedWidth(kLeftColumnWidth);
        m_row->setStretchFactor(m_leftColumn, 0);
        // The desktop layout keeps the map in the panel, not in the column: the map tab hands it over there
        // and the column goes to the tab its bar highlights. Not while the router is building this frame.
        if (m_selectedIndex == kMapTab)
            QMetaObject::invokeMethod(this, &MainLayout::moveMapToPanel, Qt::QueuedConnection);
    } else {
        if (ownsPanel()) {
            // Discarded with its pages; it stops being the controller's stack at once.
            RightPanelStack *panel = m_panel;
            if (mapTabPageOnPanel && panel->pages().contains(mapTabPageOnPanel.data()))
                QMetaObject::invokeMethod(this, &MainLayout::returnToMapTab, Qt::QueuedConnection);
            mapTabPageOnPanel = nullptr;
            // The focus it held would go with it; it lands on the column's page instead, as on a fresh start.
            if (panel->isAncestorOf(QApplication::focusWidget()))
                landFocus(m_child);
            announcePageLeaving(panel); // the dialogs of its pages go with them
            RightPanelController::instance()->detachStack(panel);
            m_row->removeWidget(panel);
            panel->hide();
            panel->deleteLater();
        }
        m_panel = nullptr;
        m_leftColumn->setMinimumWidth(0);
        m_leftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_row->setStretchFactor(m_leftColumn, 1);
    }
    placeFloatingButton();
    for (DesktopOnlyAction *action : findChildren<DesktopOnlyAction *>())
        action->followLayout();
}

void MainLayout::moveMapToPanel()
{
    if (!m_desktop || !ownsPanel() || window() == this)
        return;
    showMapInPanel();
    mapTabPageOnPanel = m_panel->topPage();
    appRouter().goNamed(QStringLiteral("chats"));
}

void MainLayout::returnToMapTab()
{
    // Not when the window has widened again meanwhile, nor from a layout no longer shown.
    if (m_desktop || window() == this || !isVisible())
        return;
    appRouter().goNamed(QStringLiteral("map"));
}

void MainLayout::placeFloatingButton()
{
    if (!m_fab || m_desktop)
        return;
    m_fab->resize(m_fab->sizeHint().expandedTo(m_fab->minimumSize()));
    const QSize size = m_fab->size(); // within the button's own limits
    // The content ends where the bottom bar begins; the bar's height is fixed.
    // At the trailing corner: bottom right, or bottom left in a right-to-left language.
    const QRect place(width() - kFloatingButtonMargin - size.width(),
        height() - m_bottomBar->height() - kFloatingButtonMargin - size.height(), size.width(), size.height());
    m_fab->move(QStyle::visualRect(layoutDirection(), rect(), place).topLeft());
    m_fab->raise();
}

void MainLayout::followHolders()
{
    NotificationBloc *bloc = lookup<NotificationBloc>(this);
    if (bloc == m_notificationBloc)
        return;
    if (m_notificationBloc)
        disconnect(m_notificationBloc, nullptr, this, nullptr);
    m_notificationBloc = bloc;
    if (!bloc) {
        setUnreadCount(0);
        return;
    }
    connect(bloc, &BlocBase::stateChanged, this, [this] {
        if (m_notificationBloc)
            setUnreadCount(unreadCountOf(m_notificationBloc->state()));
    });
    setUnreadCount(unreadCountOf(bloc->state()));
}

} // namespace moxil
