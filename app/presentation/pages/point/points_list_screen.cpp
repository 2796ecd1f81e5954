/*
 * Builds the points screen of one chat and keeps it in step with its PointsBloc. The constructor
 * lays out an app bar with a help button above a QStackedWidget holding five pages: spinner, error
 * with retry, empty notice, card list and an unknown-state label. It then creates the bloc and
 * sends the first LoadPointsEvent. Every stateChanged runs render, which picks the page for the
 * current state variant and hands loaded points to the PointsListModel. The floating add button
 * sits outside any layout, so resizeEvent and layout direction changes place it by hand, while
 * retranslate refills the texts on a language change.
 */
#include "presentation/pages/point/points_list_screen.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "domain/usecases/points_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/point/points_list_model.h"
#include "presentation/widgets/dialogs/help_dialog.h"
#include "presentation/widgets/floating_action_button.h"
#include "presentation/widgets/list_end_space.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Makes a centred, word-wrapped label whose font size is set in pixels and whose text colour comes
// from a one-rule style sheet; its text is filled in later by retranslate or render.
QLabel *centredLabel(QWidget *parent, int px, const QColor &color, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

// The icon is drawn once, at the parent's device pixel ratio at construction time, so it is sharp
// on high-density screens; nothing here redraws it if that ratio changes later.
QLabel *iconLabel(QWidget *parent, const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(materialPixmap(icon, color, size, parent->devicePixelRatioF()));
    return label;
}

} // namespace

// Takes the usecase from the service locator only when one is registered; otherwise the bloc is
// built with a null usecase.
PointsListScreen::PointsListScreen(QString chatId, QWidget *parent)
    : PointsListScreen(std::move(chatId), sl.isRegistered<PointsUsecase>() ? sl.get<PointsUsecase>() : nullptr, parent)
{
}

PointsListScreen::PointsListScreen(QString chatId, std::shared_ptr<PointsUsecase> usecase, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("pointsListScreen"));
    // The bloc is a child of the screen and so is deleted with it; render reads its state and the
    // retry button and the constructor send it load events.
    m_bloc = new PointsBloc(std::move(usecase), this);
    const QColor grey(0x9E, 0x9E, 0x9E);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PageAppBar(&AppLocalizations::pointsTitle, QStringLiteral("pointsList"), this);
    auto *help = new QToolButton(m_bar);
    help->setObjectName(QStringLiteral("pointsListHelp"));
    help->setIcon(materialIcon(QStringLiteral("help_outline")));
    help->setIconSize(QSize(24, 24));
    help->setAutoRaise(true);
    help->setCursor(Qt::PointingHandCursor);
    // The help dialog is shown with the screen as its parent.
    connect(help, &QToolButton::clicked, this, [this] { showPointsHelpDialog(this); });
    m_help = help;
    m_bar->addAction(help);
    column->addWidget(m_bar);

    // m_body's pages are spinner, error, empty, list and unknown; render selects them with
    // setCurrentWidget, so their order in the stack carries no meaning.
    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    m_spinnerBox = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerBox);
    auto *spinner = new ProgressIndicator(m_spinnerBox);
    spinner->setObjectName(QStringLiteral("pointsListSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_spinnerBox);

    m_errorBox = new QWidget(m_body);
    m_errorBox->setObjectName(QStringLiteral("pointsListError"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->addStretch();
    errorLayout->addWidget(iconLabel(m_errorBox, QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 64));
    errorLayout->addSpacing(16);
    m_errorText = centredLabel(m_errorBox, 14, AppTheme::current().onSurface, QStringLiteral("pointsListErrorText"));
    errorLayout->addWidget(m_errorText);
    errorLayout->addSpacing(12);
    m_retry = new QPushButton(m_errorBox);
    m_retry->setObjectName(QStringLiteral("pointsListRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    // Retry sends the same load event as the constructor for the same chat; whatever state the
    // bloc reaches is shown through render.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_bloc->add(LoadPointsEvent { m_chatId }); });
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    m_body->addWidget(m_errorBox);

    m_emptyBox = new QWidget(m_body);
    m_emptyBox->setObjectName(QStringLiteral("pointsListEmpty"));
    auto *emptyLayout = new QVBoxLayout(m_emptyBox);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->addStretch();
    emptyLayout->addWidget(iconLabel(m_emptyBox, QStringLiteral("storefront"), grey, 64));
    emptyLayout->addSpacing(12);
    m_emptyTitle = centredLabel(m_emptyBox, 18, grey, QStringLiteral("pointsListEmptyTitle"));
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addSpacing(8);
    m_emptyHint = centredLabel(m_emptyBox, 14, grey, QStringLiteral("pointsListEmptyHint"));
    emptyLayout->addWidget(m_emptyHint);
    emptyLayout->addStretch();
    m_body->addWidget(m_emptyBox);

    // The model is owned by the screen, not by the list view, and is refilled only in render.
    m_model = new PointsListModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("pointsListView"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PointCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Each card's height comes from PointCardDelegate::sizeHint per row, so the view must not
    // assume one height for all rows.
    m_list->setUniformItemSizes(false);
    m_list->setCursor(Qt::PointingHandCursor);
    // Without autofill the screen's own background shows between and behind the painted cards.
    m_list->viewport()->setAutoFillBackground(false);
    // The clicked row's Point is read through PointRole and its id becomes the "pointId" parameter
    // of the "point-details" route, e.g. id 42 gives "42".
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        const Point point = index.data(PointsListModel::PointRole).value<Point>();
        openPage(this,
            { routerFor(this).namedLocation(
                QStringLiteral("point-details"), { { QStringLiteral("pointId"), QString::number(point.id) } }) });
    });
    // Activation from the keyboard is forwarded to clicked, so it opens the details exactly like a
    // mouse click.
    connect(m_list, &QListView::activated, m_list, &QListView::clicked);
    installRowKeys(m_list);
    m_body->addWidget(m_list);

    m_unknown = centredLabel(m_body, 14, grey, QStringLiteral("pointsListUnknown"));
    m_body->addWidget(m_unknown);

    // The add button is a child of the screen but is not added to the column, so placeAddButton
    // alone sets its geometry; a click opens the "point-create-map" route.
    auto *add = new FloatingActionButton(QStringLiteral("add"), this);
    add->setObjectName(QStringLiteral("pointsListAdd"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QAbstractButton::clicked, this,
        [this] { openPage(this, { routerFor(this).namedLocation(QStringLiteral("point-create-map")) }); });
    m_add = add;

    // Connected before the first render and before the load event, so no state change from that
    // load is missed; the direct render shows the initial state, which is the spinner.
    connect(m_bloc, &BlocBase::stateChanged, this, &PointsListScreen::render);
    retranslate();
    render();
    m_bloc->add(LoadPointsEvent { m_chatId });
}

PointsListScreen::~PointsListScreen() = default;

void PointsListScreen::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_help->setToolTip(l10n.helpTooltip());
    m_retry->setText(l10n.retry());
    m_emptyTitle->setText(l10n.noPointsInChat());
    m_emptyHint->setText(l10n.beFirstToCreatePoint());
    m_unknown->setText(l10n.unknownState());
    m_list->viewport()->update();
}

void PointsListScreen::changeEvent(QEvent *event)
{
    // A language change refills the texts; a layout direction change moves the add button to the
    // other bottom corner.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeAddButton();
    QWidget::changeEvent(event);
}

void PointsListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize keeps the button 16 px from the bottom and side edges.
    placeAddButton();
}

void PointsListScreen::placeAddButton()
{
    const QSize size = m_add->sizeHint();
    // For a 400 px wide screen and a 56 px wide button, x is 400 - 56 - 16 = 328 left to right,
    // and 16 right to left; y is likewise height minus button height minus 16.
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    m_add->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    // Raising keeps the button above the body pages, which are its siblings.
    m_add->raise();
    // The list ends above the button, so its last card can be scrolled clear of it.
    ListEndSpace::of(m_list)->setSpace(size.height() + 2 * 16);
}

void PointsListScreen::render()
{
    const PointsState &state = m_bloc->state();
    // The initial and loading states both show the spinner, so the screen shows it from its very
    // first render until the load ends.
    if (std::holds_alternative<PointsInitial>(state) || std::holds_alternative<PointsLoading>(state)) {
        m_body->setCurrentWidget(m_spinnerBox);
    } else if (const auto *error = std::get_if<PointsError>(&state)) {
        // The error page shows the bloc's message as it stands.
        m_errorText->setText(error->message);
        m_body->setCurrentWidget(m_errorBox);
    } else if (const auto *loaded = std::get_if<PointsLoaded>(&state)) {
        // The model is refilled on every loaded state, an empty list included, so no old rows stay
        // behind; the cast gives both branches of the choice one pointer type.
        m_model->setPoints(loaded->points);
        m_body->setCurrentWidget(loaded->points.isEmpty() ? m_emptyBox : static_cast<QWidget *>(m_list));
    } else {
        // Any other state variant shows the unknown-state label.
        m_body->setCurrentWidget(m_unknown);
    }
}

} // namespace moxil
