/*
 * Paints the shared parts of an administration-list row as a scoped helper: the constructor saves
 * the painter and draws the optional hover tint and the one-pixel divider, and the destructor
 * restores the painter. In between, avatarDisc, beginLines and line lay out the row's content in
 * left-to-right coordinates, and visual() mirrors each box for right-to-left views. line()
 * advances a vertical cursor that beginLines() must set first.
 */
#include "presentation/pages/chat_admin/admin_list_row.h"

#include <QFontMetrics>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace moxil {

AdminListRow::AdminListRow(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *view, bool hoverable)
    : m_painter(painter)
    , m_view(view)
    , m_row(option.rect.adjusted(0, 0, 0, -1))
{
    const QPalette &palette = view->palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (hoverable && (option.state & QStyle::State_MouseOver)) {
        QColor hover = palette.color(QPalette::Text);
        hover.setAlpha(12);
        painter->fillRect(m_row, hover);
    }
    QColor divider = palette.color(QPalette::Text);
    divider.setAlpha(30);
    // The divider covers the last pixel row of the full option rect, in the text colour at alpha
    // 30.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), divider);
}

AdminListRow::~AdminListRow()
{
    m_painter->restore();
}

QRect AdminListRow::visual(const QRect &ltr) const
{
    return QStyle::visualRect(m_view->layoutDirection(), m_row, ltr);
}

QFont AdminListRow::font(int pixels, int weight) const
{
    return sizedFont(m_view->font(), pixels, weight);
}

QRect AdminListRow::avatarDisc(const QColor &color, qreal alpha)
{
    const QRect avatar
        = visual(QRect(m_row.left() + padding, m_row.center().y() - avatarSize / 2, avatarSize, avatarSize));
    QColor disc = color;
    disc.setAlphaF(alpha);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(disc);
    m_painter->drawEllipse(avatar);
    return avatar;
}

void AdminListRow::beginLines(int height)
{
    // Example: a 68-pixel block in a row centred at y = 36 starts at y = 36 - 34 = 2.
    m_y = m_row.center().y() - height / 2;
}

void AdminListRow::line(const QString &text, const QFont &font, const QColor &color, int height)
{
    // Text starts 16 pixels after the avatar: with padding 16 and avatar 40, at the row's left +
    // 72.
    const int left = m_row.left() + padding + avatarSize + 16;
    // Clamped at zero so a narrow row or a wide trailing control never yields a negative width.
    const int width = std::max(0, m_row.right() - m_trailing - left);
    const Qt::Alignment align = QStyle::visualAlignment(m_view->layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter);
    m_painter->setFont(font);
    m_painter->setPen(color);
    m_painter->drawText(
        visual(QRect(left, m_y, width, height)), align, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    m_y += height;
}

void setUpAdminList(QListView *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

QFont sizedFont(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace moxil
