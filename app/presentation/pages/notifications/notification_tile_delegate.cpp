/*
 * Lays out and paints the tiles of the notifications list, and answers which part of a tile a
 * point falls on. `measure` builds a tile's geometry and texts at the origin for one width and
 * direction, and `measured` caches the result per notification id and signed width. `sizeHint`,
 * `paint` and `hitTest` all go through that cache and `movedTo`, so they share one geometry. The
 * cache is emptied whenever the model's rows or the view's language, font, style, palette or
 * direction change. `paint` also records which notification last drew its hover buttons, and the
 * page reads that back before acting on a click.
 */
#include "presentation/pages/notifications/notification_tile_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notification_rules.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace moxil {

namespace {

// Logical pixel sizes shared by `measure` and `paint`; a change here moves the hit areas together
// with the drawing.
constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kIconRadius = 20;
constexpr int kGap = 12;
constexpr int kDot = 8;
constexpr int kQuickButton = 32;

// The pill and preview frame use the deep orange; the chip colours follow `chipColor`'s index
// order; the read button uses the blue.
const QColor kDeepOrange(0xFF, 0x57, 0x22);
const QColor kChipOrange(0xFF, 0x98, 0x00);
const QColor kChipRed(0xF4, 0x43, 0x36);
const QColor kChipGrey(0x9E, 0x9E, 0x9E);
const QColor kReadBlue(0x21, 0x96, 0xF3);

// The current localizations when they are available, otherwise a default-constructed set, so a
// tile still has texts to show.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Measuring and painting must call this with the same size, weight and italic, or the painted text
// will not fit the measured rectangle.
QFont fontOf(const QFont &base, int px, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont font = base;
    font.setPixelSize(px);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Index 0, 1 and 2 match the order of `NotificationTileLayout::chips` and of `hitTest`'s hit
// array; any index other than 0 or 1 gives the ignore label.
QString chipLabel(int i, const AppLocalizations &t)
{
    return i == 0 ? t.reportActionDelete() : i == 1 ? t.reportActionDeleteBan() : t.reportActionIgnore();
}

QString chipIcon(int i)
{
    return i == 0 ? QStringLiteral("delete_outline") : i == 1 ? QStringLiteral("block") : QStringLiteral("close");
}

QColor chipColor(int i)
{
    return i == 0 ? kChipOrange : i == 1 ? kChipRed : kChipGrey;
}

// The height `text` takes wrapped at `width`, measured as painting lays it out: in a right-to-left layout the
// neutral characters between scripts (spaces, quotes) are set in the surrounding script's font, whose lines are
// taller, so a measure without the direction comes out short.
int wrappedHeight(const QFont &font, int width, const QString &text, Qt::LayoutDirection direction)
{
    // A 1×1 scratch image gives a painter whose layout direction can be set without touching the
    // screen. The 10000 px tall box keeps the height from being clipped.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.setLayoutDirection(direction);
    return painter.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

// Absent parts stay null, so that later `isNull` checks still tell them apart. The others are
// flipped horizontally inside `bounds` in a right-to-left layout.
QRect mirrored(const QRect &r, const QRect &bounds, Qt::LayoutDirection direction)
{
    return r.isNull() ? r : QStyle::visualRect(direction, bounds, r);
}

// A tile's layout measured at the origin, moved to where the tile is.
NotificationTileLayout movedTo(NotificationTileLayout l, const QPoint &origin)
{
    // Only positions are moved. The `height` field is a length and stays as it is.
    for (QRect *r : { &l.iconCircle, &l.title, &l.pill, &l.body, &l.preview, &l.date, &l.dot, &l.readButton,
             &l.deleteButton, &l.chips[0], &l.chips[1], &l.chips[2] }) {
        if (!r->isNull())
            r->translate(origin);
    }
    return l;
}

} // namespace

// The default clock is local wall time; `setNow` replaces it. The view's events and the model's
// signals below both empty the measure cache.
NotificationTileDelegate::NotificationTileDelegate(const NotificationListModel *model, QWidget *view)
    : QStyledItemDelegate(view)
    , m_model(model)
    , m_view(view)
    , m_now([] { return QDateTime::currentDateTime(); })
{
    if (m_view)
        m_view->installEventFilter(this);
    if (m_model) {
        // The model is replaced as a whole, or changed in rows: what was measured may show other texts now.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { forgetMeasures(); });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { forgetMeasures(); });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { forgetMeasures(); });
        connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { forgetMeasures(); });
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { forgetMeasures(); });
    }
}

// Each listed event can change the wording, the fonts or the mirroring of a tile, so the cached
// layouts are dropped.
bool NotificationTileDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::LanguageChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
            forgetMeasures();
            break;
        default:
            break;
        }
        // The view is no editor: the base filter would take its focus loss and Tab for the end of an edit and
        // ask the view to commit and close an editor it never opened.
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

NotificationTileDelegate::Measured NotificationTileDelegate::measured(
    const AppNotification &n, int width, Qt::LayoutDirection direction) const
{
    // The direction is kept in the sign of the width, offset by one so that width 0 stays
    // distinct. For example, 400 px right to left gives −401, and 0 px gives −1 against 0.
    const std::pair<std::int64_t, int> key(n.id, direction == Qt::RightToLeft ? -width - 1 : width);
    const auto found = m_measures.constFind(key);
    if (found != m_measures.cend())
        return *found;
    // A list resized step by step keeps only its latest widths.
    if (m_measures.size() > 4 * (m_model ? m_model->rowCount(QModelIndex()) : 0) + 64)
        m_measures.clear();
    // Counts real layouts only; cache hits leave `measureCount` unchanged.
    ++m_measureCount;
    return *m_measures.insert(key, measure(n, width, direction));
}

NotificationTileLayout NotificationTileDelegate::layoutFor(
    const AppNotification &n, const QRect &rect, Qt::LayoutDirection direction) const
{
    // Only the width of `rect` is used for measuring; its height is ignored and its top-left
    // corner places the cached geometry.
    return movedTo(measured(n, rect.width(), direction).layout, rect.topLeft());
}

// Lays everything out left to right from the origin, growing `y` downwards, and mirrors all the
// rectangles at the end for right-to-left.
NotificationTileDelegate::Measured NotificationTileDelegate::measure(
    const AppNotification &n, int width, Qt::LayoutDirection direction) const
{
    const AppLocalizations t = texts();
    const QFont base = m_view ? m_view->font() : QFont();
    const QRect rect(0, 0, width, 0);
    Measured m;
    m.width = width;
    m.direction = direction;
    NotificationTileLayout &l = m.layout;
    const int left = rect.left() + kPadH;
    const int top = rect.top() + kPadV;
    l.iconCircle = QRect(left, top, kIconRadius * 2, kIconRadius * 2);
    // The text column starts after the icon's diameter and the gap: 16 + 40 + 12 = 68.
    const int textLeft = left + kIconRadius * 2 + kGap;
    // The text runs up to the unread dot (or the tile's end); the quick actions shown under the mouse lie over
    // its end on a backdrop of their own, as the swipe's pane would.
    int textRight = rect.right() - kPadH;
    // For a 400 px tile, textRight is 383, the dot spans 376–383, and the text then ends at 369.
    // That gives a text width of 369 − 68 + 1 = 302, never below 40.
    if (!n.isRead) {
        l.dot = QRect(textRight - kDot + 1, top + 4, kDot, kDot);
        textRight -= kDot + 6;
    }
    const int textWidth = std::max(40, textRight - textLeft + 1);
    int y = top;

    // The title is bold while unread; `paint` sets the same font, so the measured width fits.
    const QFontMetrics titleMetrics(fontOf(base, 14, n.isRead ? QFont::Normal : QFont::Bold));
    m.title = notificationTitle(n, t);
    const QString &title = m.title;
    int pillWidth = 0;
    if (showsReportCount(n)) {
        const QFontMetrics pillMetrics(fontOf(base, 11, QFont::Bold));
        // The pill is the advance of "×N" plus 12 px of padding.
        pillWidth = pillMetrics.horizontalAdvance(QStringLiteral("×%1").arg(*n.count)) + 12;
    }
    // The title takes its natural width plus 2, but leaves room for the pill and a 6 px gap, so
    // the pill follows the text directly. A too-narrow column can make the width negative, which
    // is clamped to 0 below.
    const int titleWidth
        = std::min(titleMetrics.horizontalAdvance(title) + 2, textWidth - (pillWidth ? pillWidth + 6 : 0));
    l.title = QRect(textLeft, y, std::max(0, titleWidth), titleMetrics.height());
    if (pillWidth)
        l.pill = QRect(l.title.right() + 6, y + (titleMetrics.height() - 18) / 2, pillWidth, 18);
    y += titleMetrics.height() + 2;

    m.body = notificationBody(n, t);
    const QString &body = m.body;
    if (!body.isEmpty()) {
        // The direction is passed through so the height matches what `paint` lays out for
        // right-to-left text.
        const int bodyHeight = wrappedHeight(fontOf(base, 13), textWidth, body, direction);
        l.body = QRect(textLeft, y, textWidth, bodyHeight);
        y += bodyHeight;
    }
    // The inner width of textWidth − 16 matches the 8 px side insets in `paint`. With a 15 px line
    // spacing and a 45 px wrapped height, that is 3 lines, capped to 2, giving a box of 2·15 + 12
    // = 42 px (6 px inset above and below).
    if (n.type == NotificationType::messageReported && n.messagePreview && !n.messagePreview->isEmpty()) {
        y += 4;
        const QFontMetrics previewMetrics(fontOf(base, 12, QFont::Normal, true));
        const QRect bounds
            = previewMetrics.boundingRect(QRect(0, 0, textWidth - 16, 10000), Qt::TextWordWrap, *n.messagePreview);
        const int lines = std::min(2, std::max(1, bounds.height() / std::max(1, previewMetrics.lineSpacing())));
        l.preview = QRect(textLeft, y, textWidth, lines * previewMetrics.lineSpacing() + 12);
        m.previewLines
            = notificationPreviewLines(*n.messagePreview, fontOf(base, 12, QFont::Normal, true), textWidth - 16);
        y += l.preview.height();
    }
    y += 4;
    const QFontMetrics dateMetrics(fontOf(base, 11));
    l.date = QRect(textLeft, y, textWidth, dateMetrics.height());
    y += dateMetrics.height();

    if (n.type == NotificationType::messageReported) {
        y += 8;
        const QFontMetrics chipMetrics(fontOf(base, 11, QFont::DemiBold));
        // Chip width is 8 px padding + 13 px icon + 4 px gap + label + 8 px padding. A chip that
        // overflows starts a new row 6 px lower, unless it already starts a row, so an oversized
        // chip still takes a row of its own.
        int x = textLeft;
        int rowTop = y;
        const int chipHeight = std::max(22, chipMetrics.height() + 8);
        for (int i = 0; i < 3; ++i) {
            const int w = 8 + 13 + 4 + chipMetrics.horizontalAdvance(chipLabel(i, t)) + 8;
            if (x > textLeft && x + w > textLeft + textWidth) {
                x = textLeft;
                rowTop += chipHeight + 6;
            }
            l.chips[i] = QRect(x, rowTop, w, chipHeight);
            x += w + 6;
        }
        // `y` moves to the bottom of the last chip row.
        y = rowTop + chipHeight;
    }
    y += kPadV;
    // The tile is never shorter than the icon circle plus padding: 12 + 40 + 12 = 64 px.
    l.height = std::max(y, top + kIconRadius * 2 + kPadV) - rect.top();

    // Quick actions at the trailing end, vertically centred on the tile.
    const int quickTop = rect.top() + (l.height - kQuickButton) / 2;
    // Both buttons are laid out whether or not the mouse is over the tile; `paint` and `hitTest`
    // decide when they count. The read button sits 4 px before the delete button, and only while
    // unread.
    l.deleteButton = QRect(rect.right() - kPadH - kQuickButton + 1, quickTop, kQuickButton, kQuickButton);
    if (!n.isRead)
        l.readButton = l.deleteButton.translated(-(kQuickButton + 4), 0);

    // Mirroring uses the tile's final height, so vertical positions are untouched and only the x
    // coordinates flip.
    if (direction == Qt::RightToLeft) {
        const QRect bounds(rect.left(), rect.top(), rect.width(), l.height);
        for (QRect *r : { &l.iconCircle, &l.title, &l.pill, &l.body, &l.preview, &l.date, &l.dot, &l.readButton,
                 &l.deleteButton, &l.chips[0], &l.chips[1], &l.chips[2] })
            *r = mirrored(*r, bounds, direction);
    }
    return m;
}

// Points below the measured height (on the divider row) hit nothing. The quick buttons are tested
// before the chips and the body, because they are drawn over them.
NotificationHit NotificationTileDelegate::hitTest(const AppNotification &n, const QRect &rect,
    Qt::LayoutDirection direction, const QPoint &position, bool quickActionsShown) const
{
    const NotificationTileLayout l = layoutFor(n, rect, direction);
    if (!QRect(rect.left(), rect.top(), rect.width(), l.height).contains(position))
        return NotificationHit::None;
    if (quickActionsShown && l.readButton.contains(position))
        return NotificationHit::MarkRead;
    if (quickActionsShown && l.deleteButton.contains(position))
        return NotificationHit::Delete;
    const NotificationHit chips[3]
        = { NotificationHit::ReportDelete, NotificationHit::ReportDeleteAndBan, NotificationHit::ReportIgnore };
    for (int i = 0; i < 3; ++i) {
        if (l.chips[i].contains(position))
            return chips[i];
    }
    return NotificationHit::Tile;
}

// Tiles span the viewport's width, are never measured narrower than 200 px, and get one extra
// pixel for the divider that `paint` draws at the row's bottom. A row with no notification gets
// zero height.
QSize NotificationTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppNotification *n = m_model->at(index.row());
    const auto *view = qobject_cast<const QAbstractItemView *>(m_view);
    const int width = view ? view->viewport()->width() : option.rect.width();
    if (!n)
        return { width, 0 };
    return { width, layoutFor(*n, QRect(0, 0, std::max(200, width), 0), option.direction).height + 1 };
}

void NotificationTileDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFocusScope rowFocus(painter, option);
    const AppNotification *n = m_model->at(index.row());
    if (!n)
        return;
    const AppLocalizations t = texts();
    const ColorScheme &scheme = AppTheme::current();
    const QFont base = m_view ? m_view->font() : option.font;
    // Uses the same cached measure as `sizeHint`, so the texts painted are the ones the height was
    // computed for.
    const Measured measuredTile = measured(*n, option.rect.width(), option.direction);
    const NotificationTileLayout l = movedTo(measuredTile.layout, option.rect.topLeft());
    const qreal dpr = painter->device()->devicePixelRatioF();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile(option.rect.left(), option.rect.top(), option.rect.width(), l.height);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Layers the surface colour, an 18% unread tint (primary container, or primary when that is
    // unset) and a 4% hover tint. The backdrop behind the quick buttons reuses it so it matches
    // the tile exactly.
    const auto fillTile = [&](const QRect &area) {
        painter->fillRect(area, scheme.surface);
        if (!n->isRead)
            painter->fillRect(
                area, withAlpha(scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary, 0.18));
        if (hovered)
            painter->fillRect(area, withAlpha(scheme.onSurface, 0.04));
    };
    fillTile(tile);

    // Icon.
    const NotificationLook look = notificationLook(n->type);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withAlpha(look.color, 0.15));
    painter->drawEllipse(l.iconCircle);
    const QPixmap icon = materialPixmap(look.icon, look.color, 20, dpr);
    // On a 40 px circle at x 0, `center()` is 19; 19 − 10 + 1 puts the 20 px icon at 10–29, which
    // is centred.
    painter->drawPixmap(l.iconCircle.center() - QPoint(10, 10) + QPoint(1, 1), icon);

    // Title and count pill.
    const Qt::Alignment start
        = (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->setPen(scheme.onSurface);
    painter->setFont(fontOf(base, 14, n->isRead ? QFont::Normal : QFont::Bold));
    // Elided to the measured width, which already leaves room for the pill.
    painter->drawText(
        l.title, start, painter->fontMetrics().elidedText(measuredTile.title, Qt::ElideRight, l.title.width()));
    if (!l.pill.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kDeepOrange);
        painter->drawRoundedRect(l.pill, 9, 9);
        painter->setPen(Qt::white);
        painter->setFont(fontOf(base, 11, QFont::Bold));
        painter->drawText(l.pill, Qt::AlignCenter, QStringLiteral("×%1").arg(*n->count));
    }

    // Body, preview and date.
    if (!l.body.isNull()) {
        painter->setPen(withAlpha(scheme.onSurface, 0.7));
        painter->setFont(fontOf(base, 13));
        // Only the horizontal part of `start` is used, so the wrapped body begins at the top of
        // its rectangle instead of being centred vertically.
        painter->drawText(l.body, Qt::TextWordWrap | (start & Qt::AlignHorizontal_Mask), measuredTile.body);
    }
    if (!l.preview.isNull()) {
        painter->setPen(QPen(withAlpha(kDeepOrange, 0.3), 1));
        painter->setBrush(withAlpha(kDeepOrange, 0.05));
        // The half-pixel inset keeps the 1 px antialiased stroke inside the measured box.
        painter->drawRoundedRect(QRectF(l.preview).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(withAlpha(scheme.onSurface, 0.8));
        const QFont previewFont = fontOf(base, 12, QFont::Normal, true);
        painter->setFont(previewFont);
        const QRect inner = l.preview.adjusted(8, 6, -8, -6);
        const QFontMetrics metrics(previewFont);
        const QStringList &lines = measuredTile.previewLines;
        // Draws the lines prepared in `measure`, one line spacing apart, inside the same 8/6 px
        // inset that the box's height allows for.
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(
                QRect(inner.left(), inner.top() + i * metrics.lineSpacing(), inner.width(), metrics.lineSpacing()),
                start, lines.at(i));
    }
    painter->setPen(QColor(0x9E, 0x9E, 0x9E));
    painter->setFont(fontOf(base, 11));
    // The date is compared with `m_now`, so a test with a fixed clock gets stable text.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(n->createdAt.toMillis());
    painter->drawText(l.date, start, notificationDate(created, m_now()));

    // Moderator's chips.
    if (n->type == NotificationType::messageReported) {
        painter->setFont(fontOf(base, 11, QFont::DemiBold));
        for (int i = 0; i < 3; ++i) {
            const QRect chip = l.chips[i];
            const QColor color = chipColor(i);
            painter->setPen(QPen(withAlpha(color, 0.4), 1));
            painter->setBrush(withAlpha(color, 0.12));
            painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            const bool rtl = option.direction == Qt::RightToLeft;
            // The 13 px icon sits 8 px inside the chip's leading edge, centred vertically. The
            // label takes the rest of the chip, minus the icon, its 4 px gap and the padding.
            const QRect iconRect(rtl ? chip.right() - 8 - 13 + 1 : chip.left() + 8, chip.center().y() - 6, 13, 13);
            painter->drawPixmap(iconRect.topLeft(), materialPixmap(chipIcon(i), color, 13, dpr));
            painter->setPen(color);
            const QRect label = rtl ? chip.adjusted(8, 0, -(8 + 13 + 4), 0) : chip.adjusted(8 + 13 + 4, 0, -8, 0);
            painter->drawText(label, Qt::AlignVCenter | Qt::AlignHCenter, chipLabel(i, t));
        }
    }

    // Unread dot.
    if (!l.dot.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.primary);
        painter->drawEllipse(l.dot);
    }

    // Quick actions under the mouse.
    if (hovered)
        m_quickActionsDrawnFor = n->id;
    else if (m_quickActionsDrawnFor == n->id)
        m_quickActionsDrawnFor.reset();
    if (hovered) {
        // The backdrop hides the text's end under the buttons.
        const QRect first = l.readButton.isNull() ? l.deleteButton : l.readButton.united(l.deleteButton);
        const QRect backdrop = option.direction == Qt::RightToLeft
            ? QRect(QPoint(tile.left(), tile.top()), QPoint(first.right() + kGap, tile.bottom() - 1))
            : QRect(QPoint(first.left() - kGap, tile.top()), QPoint(tile.right(), tile.bottom() - 1));
        fillTile(backdrop);
        auto quick = [&](const QRect &r, const QString &iconName, const QColor &color) {
            if (r.isNull())
                return;
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawEllipse(r);
            painter->drawPixmap(r.center() - QPoint(9, 9) + QPoint(1, 1), materialPixmap(iconName, Qt::white, 18, dpr));
        };
        quick(l.readButton, QStringLiteral("done"), kReadBlue);
        quick(l.deleteButton, QStringLiteral("delete_outline"), kChipRed);
    }

    // Divider below the tile.
    painter->fillRect(QRect(tile.left(), option.rect.bottom(), tile.width(), 1), scheme.outlineVariant);
    // Restores the pen, brush, font and render hints saved at the start, for the view's next row.
    painter->restore();
}

} // namespace moxil
