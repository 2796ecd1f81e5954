/*
 * Holds a list of points for a view and paints each as a rounded card. PointsListModel gives the
 * name for display and accessibility and the whole Point under PointRole. PointCardDelegate reads
 * that role in both sizeHint and paint, so both must stack the same rows in the same order: the
 * title, an optional one-line description, the position row and the rating row. Each card has a
 * category circle at the leading edge and an arrow at the trailing edge, mirrored for
 * right-to-left layouts.
 */
#include "presentation/pages/point/points_list_model.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace moxil {

namespace {

// The margins between the item rect and the card: horizontal here, vertical below.
constexpr int kOuterH = 16;
constexpr int kOuterV = 8;
constexpr int kPadding = 16;
// The diameter of the leading category circle, which also sets the card's minimum inner height.
constexpr int kLeading = 40;

// One line at the layout's reading edge, its own words in their own direction (a Latin name in an Arabic
// interface keeps its full stop at its end).
void drawLine(QPainter *painter, const QRect &rect, const QString &text, bool rtlLayout)
{
    QTextOption option;
    // AlignAbsolute keeps Left and Right literal, so only rtlLayout picks the edge, while the text
    // direction comes from the string itself.
    option.setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtlLayout ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(rect), text, option);
}

QFont withPx(QFont f, int px, QFont::Weight weight = QFont::Normal)
{
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

} // namespace

void PointsListModel::setPoints(QList<Point> points)
{
    // A full reset, so attached views discard their selection and ask for every row again.
    beginResetModel();
    m_points = std::move(points);
    endResetModel();
}

int PointsListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_points.size());
}

QVariant PointsListModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows give an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() >= m_points.size())
        return {};
    const Point &point = m_points.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return point.name;
    case PointRole:
        return QVariant::fromValue(point);
    default:
        return {};
    }
}

QString PointCardDelegate::positionLine(const Point &point)
{
    return pointedit::positionText(point.latitude, point.longitude);
}

QString PointCardDelegate::ratingLine(const Point &point)
{
    const auto l10n = AppLocalizations::maybeOf();
    // Without localizations, the check-in count is shown as a bare number.
    const QString checkins = l10n ? l10n->checkinCountLabel(point.checkinCount) : QString::number(point.checkinCount);
    return QStringLiteral("%1 (%2)").arg(pointedit::ratingText(point.rating), checkins);
}

QSize PointCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Point point = index.data(PointsListModel::PointRole).value<Point>();
    const QFontMetrics title(withPx(option.font, 16, QFont::Medium));
    const QFontMetrics body(withPx(option.font, 14));
    // The height is padding, the title, a 4-pixel gap, an optional description line, then two icon
    // rows, each at least 16 pixels and each after a 4-pixel gap, then padding. For example, a
    // 19-pixel title and 17-pixel body lines with a description give 16+19+4+17+4+17+4+17+16 =
    // 114. That is above the 40+32 = 72 floor, and the outer margins add 16, for 130.
    int height = kPadding + title.height() + 4;
    if (!point.description.isEmpty())
        height += body.height();
    height += 4 + std::max(body.height(), 16) + 4 + std::max(body.height(), 16) + kPadding;
    // No width of its own: the cards span the list's viewport (a fixed one made a narrow list scroll sideways).
    return { 0, std::max(height, kLeading + 2 * kPadding) + 2 * kOuterV };
}

void PointCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFocusScope rowFocus(painter, option);
    const ColorScheme &scheme = AppTheme::current();
    const Point point = index.data(PointsListModel::PointRole).value<Point>();
    const bool rtl = option.direction == Qt::RightToLeft;
    // Pixmaps are made at the device's pixel ratio so icons stay sharp on high-density screens.
    // With no device the ratio is 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect card = option.rect.adjusted(kOuterH, kOuterV, -kOuterH, -kOuterV);
    QColor cardColor = scheme.surfaceContainerLow;
    if (option.state & QStyle::State_MouseOver)
        cardColor = scheme.surfaceContainerHigh;
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(path, cardColor);

    const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Leading circle.
    const QRect circle(rtl ? inner.right() - kLeading + 1 : inner.left(), inner.top(), kLeading, kLeading);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pointedit::categoryColor(point.category));
    painter->drawEllipse(circle);
    painter->drawPixmap(
        circle.center() - QPoint(11, 11), materialPixmap(pointedit::categoryIcon(point.category), Qt::white, 22, dpr));

    // Trailing arrow.
    const int arrowSize = 16;
    const QRect arrow(
        rtl ? inner.left() : inner.right() - arrowSize + 1, card.center().y() - arrowSize / 2, arrowSize, arrowSize);
    QPixmap arrowPixmap = materialPixmap(QStringLiteral("arrow_forward_ios"), scheme.onSurfaceVariant, arrowSize, dpr);
    if (rtl)
        arrowPixmap = arrowPixmap.transformed(QTransform().scale(-1, 1));
    painter->drawPixmap(arrow.topLeft(), arrowPixmap);

    // Texts between them.
    QRect text = inner.adjusted(rtl ? arrowSize + 12 : kLeading + 16, 0, rtl ? -(kLeading + 16) : -(arrowSize + 12), 0);
    const QFont titleFont = withPx(option.font, 16, QFont::Medium);
    const QFont bodyFont = withPx(option.font, 14);
    const QFontMetrics tm(titleFont);
    const QFontMetrics bm(bodyFont);
    int y = text.top();
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    drawLine(painter, QRect(text.left(), y, text.width(), tm.height()),
        tm.elidedText(point.name, Qt::ElideRight, text.width()), rtl);
    y += tm.height() + 4;
    painter->setFont(bodyFont);
    painter->setPen(scheme.onSurfaceVariant);
    if (!point.description.isEmpty()) {
        drawLine(painter, QRect(text.left(), y, text.width(), bm.height()),
            bm.elidedText(point.description.simplified(), Qt::ElideRight, text.width()), rtl);
        y += bm.height();
    }
    // Each row advances y by a 4-pixel gap plus the row height, matching sizeHint. The 16-pixel
    // icon is centred vertically at the reading edge, and the text takes the width that remains
    // after 20 pixels.
    const auto iconRow = [&](const QString &icon, const QColor &iconColor, const QString &line) {
        y += 4;
        const int rowHeight = std::max(bm.height(), 16);
        const QRect iconRect(rtl ? text.right() - 15 : text.left(), y + (rowHeight - 16) / 2, 16, 16);
        painter->drawPixmap(iconRect.topLeft(), materialPixmap(icon, iconColor, 16, dpr));
        // In right-to-left layouts the line starts at text.left(), and its width of text.width() -
        // 20 stops short of the icon at the right.
        const QRect lineRect(rtl ? text.left() : text.left() + 20, y, text.width() - 20, rowHeight);
        drawLine(painter, lineRect, bm.elidedText(line, Qt::ElideRight, lineRect.width()), rtl);
        y += rowHeight;
    };
    iconRow(QStringLiteral("location_on"), scheme.onSurfaceVariant, positionLine(point));
    iconRow(QStringLiteral("star"), QColor(0xFF, 0xC1, 0x07), ratingLine(point));
    painter->restore();
}

} // namespace moxil
