/*
 * Lists the user's own and favourite points, under headers, in a list view painted by
 * PointEntryDelegate, or shows a centred text when there are none. setPoints builds the entries
 * from both lists with pointsTabEntries and switches the stack between the empty text (index 0)
 * and the list (index 1). Clicks and the row keys' open action go through openRow, which opens
 * only point entries. The panel's selected point is read at paint time, so every panel change
 * repaints the list.
 */
#include "presentation/pages/chats/points_tab.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/color_utils.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/pages/chats/chats_navigation.h"
#include "presentation/pages/chats/points_tab_model.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/widgets/point_marker_widget.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace moxil {

// Paints the tab's headers and point entries.
class PointEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Heights: 40 for headers, 72 for points, 88 for points with tags; a row outside the model
    // keeps 72.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const auto *model = qobject_cast<const PointsTabModel *>(index.model());
        int height = 72;
        if (model && index.row() < model->rowCount()) {
            const PointsTabEntry &entry = model->entryAt(index.row());
            if (entry.kind != PointsTabEntry::Kind::Point)
                height = 40;
            else if (!entry.point.tags.isEmpty())
                height = 88; // three lines
        }
        // No width of its own: a width measured in a wider window kept the list wider than its column after
        // the window narrowed again.
        return { 0, height };
    }

    // Headers draw only their display text. Points draw the pin, the title, an optional one-line
    // description, the tags that fit and a bookmark for favourites, each laid out left to right
    // and then mirrored by place.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RowFocusScope rowFocus(painter, option);
        const auto *model = qobject_cast<const PointsTabModel *>(index.model());
        if (!model || index.row() >= model->rowCount())
            return;
        const PointsTabEntry &entry = model->entryAt(index.row());
        const ColorScheme &scheme = AppTheme::current();
        const QRect r = option.rect;
        const Qt::LayoutDirection direction = option.direction;
        // Mirrors a box inside the row for right-to-left layouts, so every box below is computed
        // in left-to-right terms.
        const auto place = [&](const QRect &box) { return QStyle::visualRect(direction, r, box); };
        const Qt::Alignment leading = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
        painter->save();
        // Each text runs in its own direction (a Latin name in an Arabic interface keeps its punctuation);
        // the boxes are already mirrored.
        painter->setLayoutDirection(Qt::LayoutDirectionAuto);
        painter->setRenderHint(QPainter::Antialiasing);
        if (entry.kind != PointsTabEntry::Kind::Point) {
            QFont font = option.font;
            font.setPixelSize(12);
            font.setWeight(QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            painter->setFont(font);
            QColor color = scheme.onSurface;
            color.setAlphaF(0.5f);
            painter->setPen(color);
            painter->drawText(
                place(QRect(r.left() + 16, r.top() + 14, r.width() - 32, 20)), leading, index.data().toString());
            painter->restore();
            return;
        }
        const Point &point = entry.point;
        const QString id = QString::number(point.id);
        const auto &selectedId = RightPanelController::instance()->pointId();
        // Highlighted only when the panel's point id matches and the widget is in the desktop
        // layout, so narrow windows show no selection.
        const bool selected = selectedId && *selectedId == id && inDesktopLayout(option.widget);
        if (selected) {
            // Falls back to primary when the scheme has no valid primaryContainer; the fill is
            // drawn at 35% opacity.
            QColor fill = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
            fill.setAlphaF(0.35f);
            painter->fillRect(r, fill);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = scheme.onSurface;
            // Alpha 10 of 255 gives a faint hover tint.
            hover.setAlpha(10);
            painter->fillRect(r, hover);
        }
        // The point's colour string is parsed with kDefaultPointColor as the fallback; tags are
        // drawn in this colour too.
        const QColor pointColor = hexToColorOr(point.color, kDefaultPointColor);
        const PinMetrics pin = pinMetrics(40);
        // The 40 px pin is centred vertically, 16 px in from the leading edge.
        const QRect pinBox = place(QRect(r.left() + 16, r.top() + (r.height() - int(pin.box.height())) / 2,
            int(pin.box.width()), int(pin.box.height())));
        paintPointPin(*painter, QRectF(pinBox), pointColor, point.emoji);

        // Text starts after a 16 px margin, the 40 px pin and a 16 px gap, which is 72 px from the
        // row's left.
        const int textLeft = r.left() + 16 + 40 + 16;
        // A favourite reserves 18 px for the bookmark plus a 16 px gap. For a row at left 0, 400
        // wide: right() is 399, so textWidth = 399 - 16 - 34 - 72 = 277, or 311 for a point that
        // is not a favourite.
        const int trailing = entry.isFavorite ? 18 + 16 : 0;
        const int textWidth = std::max(0, r.right() - 16 - trailing - textLeft);
        // Tagged rows (88 high) start the title at 10 rather than 14 so three lines fit.
        int y = r.top() + (point.tags.isEmpty() ? 14 : 10);
        QFont titleFont = option.font;
        titleFont.setPixelSize(15);
        titleFont.setWeight(QFont::DemiBold);
        painter->setFont(titleFont);
        painter->setPen(selected ? scheme.primary : scheme.onSurface);
        painter->drawText(place(QRect(textLeft, y, textWidth, 22)), leading | Qt::TextSingleLine,
            QFontMetrics(titleFont).elidedText(point.name, Qt::ElideRight, textWidth));
        y += 24;
        QFont body = option.font;
        body.setPixelSize(13);
        if (!point.description.isEmpty()) {
            painter->setFont(body);
            painter->setPen(scheme.onSurfaceVariant);
            QString line = point.description;
            // Newlines become spaces so the description stays on one elided line.
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter->drawText(place(QRect(textLeft, y, textWidth, 18)), leading | Qt::TextSingleLine,
                QFontMetrics(body).elidedText(line, Qt::ElideRight, textWidth));
            y += 20;
        }
        if (!point.tags.isEmpty()) {
            QFont tagFont = option.font;
            tagFont.setPixelSize(11);
            tagFont.setWeight(QFont::Medium);
            painter->setFont(tagFont);
            painter->setPen(pointColor);
            const QFontMetrics metrics(tagFont);
            int x = textLeft;
            for (const QString &tag : point.tags) {
                const int w = metrics.horizontalAdvance(tag);
                // Tags are drawn while they fit; the first one that would overflow ends the loop,
                // so later shorter tags are not tried.
                if (x + w > textLeft + textWidth)
                    break;
                painter->drawText(place(QRect(x, y, w, 16)), leading | Qt::TextSingleLine, tag);
                // Each tag is followed by a 4 px gap.
                x += w + 4;
            }
        }
        if (entry.isFavorite) {
            QColor bookmark = scheme.primary;
            bookmark.setAlphaF(0.7f);
            // The 18 px bookmark is centred vertically, 16 px in from the trailing edge, inside
            // the space reserved by trailing.
            const QRect box = place(QRect(r.right() - 16 - 18, r.top() + (r.height() - 18) / 2, 18, 18));
            painter->drawPixmap(
                box, materialPixmap(QStringLiteral("bookmark"), bookmark, 18, painter->device()->devicePixelRatioF()));
        }
        painter->restore();
    }
};

PointsTab::PointsTab(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_model(new PointsTabModel(this))
{
    setObjectName(QStringLiteral("pointsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_empty = new QLabel(m_stack);
    m_empty->setObjectName(QStringLiteral("pointsEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    keepThemedSheet(m_empty, [](const ColorScheme &scheme) {
        QColor muted = scheme.onSurface;
        muted.setAlphaF(0.5f);
        return QStringLiteral("color: %1;").arg(muted.name(QColor::HexArgb));
    });
    m_stack->addWidget(m_empty);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("pointsListView"));
    m_list->setModel(m_model);
    m_delegate = new PointEntryDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_stack->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    // The row keys' open action goes through openRow, the same path as a click.
    installRowKeys(m_list, { .open = [this](const QModelIndex &index) { openRow(index.row()); } });
    // Because the selection is read when painting, each panel change repaints the viewport; with
    // the viewport as context, the connection ends when the viewport is destroyed.
    connect(RightPanelController::instance(), &RightPanelController::changed, m_list->viewport(),
        [viewport = m_list->viewport()] { viewport->update(); });
    m_empty->setText(AppLocalizations::of().noPointsYet());
}

void PointsTab::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_empty->setText(AppLocalizations::of().noPointsYet());
        m_list->viewport()->update();
    }
    QWidget::changeEvent(event);
}

void PointsTab::setPoints(const QList<Point> &own, const QList<Point> &favoritesNotOwned)
{
    m_model->setEntries(pointsTabEntries(own, favoritesNotOwned));
    // Index 0 is the empty text and 1 is the list, in addWidget order; no entries at all shows the
    // empty text.
    m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 0 : 1);
}

bool PointsTab::showsEmptyText() const
{
    return m_stack->currentIndex() == 0;
}

void PointsTab::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const PointsTabEntry &entry = m_model->entryAt(row);
    // Header rows do nothing when opened.
    if (entry.kind == PointsTabEntry::Kind::Point)
        openListedPoint(this, entry.point.id);
}

} // namespace moxil
