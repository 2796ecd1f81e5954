#include "presentation/pages/chat_admin/member_list_view.h"

#include "core/theme/material_icons.h"
#include "presentation/bloc/chat_admin/chat_roles.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace moxil {

namespace {

constexpr int kPadding = 16;
constexpr int kAvatar = 40;
constexpr int kRowHeight = 64;

QFont sized(QFont font, int pixels, int weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

class MemberRowDelegate : public QStyledItemDelegate {
public:
    explicit MemberRowDelegate(MemberListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(320, kRowHeight + 1);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ChatMember &member = m_view->memberModel()->member(index.row());
        const Qt::LayoutDirection direction = m_view->layoutDirection();
        const QRect row = option.rect.adjusted(0, 0, 0, -1);
        const QPalette &palette = m_view->palette();
        const QColor roleColor = chatroles::color(member.role);
        const bool editable = chatroles::canEdit(member.role);
        const QString name = chatroles::displayName(member);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (editable && (option.state & QStyle::State_MouseOver)) {
            QColor hover = palette.color(QPalette::Text);
            hover.setAlpha(12);
            painter->fillRect(row, hover);
        }
        QColor divider = palette.color(QPalette::Text);
        divider.setAlpha(30);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), divider);

        const QRect avatar = QStyle::visualRect(
            direction, row, QRect(row.left() + kPadding, row.center().y() - kAvatar / 2, kAvatar, kAvatar));
        QColor disc = roleColor;
        disc.setAlphaF(0.15);
        painter->setPen(Qt::NoPen);
        painter->setBrush(disc);
        painter->drawEllipse(avatar);
        painter->setFont(sized(m_view->font(), 16, QFont::Bold));
        painter->setPen(roleColor);
        painter->drawText(avatar, Qt::AlignCenter, chatroles::initial(name));

        int trailing = kPadding;
        if (editable) {
            const QRect chevron = QStyle::visualRect(
                direction, row, QRect(row.right() - kPadding - 24 + 1, row.center().y() - 12, 24, 24));
            const QString icon
                = direction == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right");
            QColor muted = palette.color(QPalette::Text);
            muted.setAlphaF(0.5);
            painter->drawPixmap(chevron, materialPixmap(icon, muted, 24, m_view->devicePixelRatioF()));
            trailing += 24 + 8;
        }

        const int textLeft = row.left() + kPadding + kAvatar + 16;
        const int textWidth = std::max(0, row.right() - trailing - textLeft);
        const Qt::Alignment align = QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter);
        const QFont titleFont = sized(m_view->font(), 16, QFont::Medium);
        const QRect title = QStyle::visualRect(direction, row, QRect(textLeft, row.center().y() - 21, textWidth, 22));
        painter->setFont(titleFont);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(title, align, QFontMetrics(titleFont).elidedText(name, Qt::ElideRight, textWidth));
        const QFont roleFont = sized(m_view->font(), 13);
        const QRect subtitle = QStyle::visualRect(direction, row, QRect(textLeft, row.center().y() + 2, textWidth, 18));
        painter->setFont(roleFont);
        painter->setPen(roleColor);
        painter->drawText(subtitle, align,
            QFontMetrics(roleFont).elidedText(chatroles::label(member.role), Qt::ElideRight, textWidth));
        painter->restore();
    }

private:
    MemberListView *m_view;
};

} // namespace

void MemberListModel::setMembers(QList<ChatMember> members)
{
    beginResetModel();
    m_members = std::move(members);
    endResetModel();
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return chatroles::displayName(m_members.at(index.row()));
    return {};
}

MemberListView::MemberListView(QWidget *parent)
    : QListView(parent)
    , m_model(new MemberListModel(this))
{
    setObjectName(QStringLiteral("memberList"));
    setModel(m_model);
    setItemDelegate(new MemberRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
}

void MemberListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && chatroles::canEdit(m_model->member(index.row()).role)) {
        emit memberActivated(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void MemberListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        viewport()->update();
}

} // namespace moxil
