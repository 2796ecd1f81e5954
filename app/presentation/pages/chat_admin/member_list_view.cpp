/*
 * Provides the roles page's member list. MemberListModel holds the ChatMember list and gives the
 * display name as each row's text; MemberRowDelegate paints each row from the model's member; and
 * MemberListView joins the two. A row whose role passes chatroles::canEdit gets a chevron and
 * emits memberActivated on a left-button release, on Enter or on the context-menu keys; any other
 * row ignores all three. setMembers resets the whole model, so the view repaints every row.
 */
#include "presentation/pages/chat_admin/member_list_view.h"

#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "presentation/bloc/chat_admin/chat_roles.h"
#include "presentation/pages/chat_admin/admin_list_row.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace moxil {

namespace {

constexpr int kPadding = AdminListRow::padding;
// Row height; sizeHint returns this plus one pixel.
constexpr int kRowHeight = 64;
constexpr int kTitleHeight = 22;
constexpr int kLineHeight = 18;

class MemberRowDelegate : public QStyledItemDelegate {
public:
    explicit MemberRowDelegate(MemberListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Every row gets the same size, which matches setUniformItemSizes in the view.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(320, kRowHeight + 1);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RowFocusScope rowFocus(painter, option);
        const ChatMember &member = m_view->memberModel()->member(index.row());
        const QColor roleColor = chatroles::color(member.role);
        const bool editable = chatroles::canEdit(member.role);
        const QString name = chatroles::displayName(member);

        AdminListRow row(painter, option, m_view, editable);
        const QRect avatar = row.avatarDisc(roleColor, 0.15);
        painter->setFont(row.font(16, QFont::Bold));
        painter->setPen(roleColor);
        painter->drawText(avatar, Qt::AlignCenter, chatroles::initial(name));

        if (editable) {
            const QRect box = row.row();
            // A 24 px square, kPadding in from the row's right edge and centred vertically, given
            // in left-to-right coordinates and passed through row.visual.
            const QRect chevron = row.visual(QRect(box.right() - kPadding - 24 + 1, box.center().y() - 12, 24, 24));
            // The chevron points toward the trailing edge in either direction.
            const QString icon = m_view->layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                                                              : QStringLiteral("chevron_right");
            QColor muted = m_view->palette().color(QPalette::Text);
            muted.setAlphaF(0.5);
            painter->drawPixmap(chevron, materialPixmap(icon, muted, 24, m_view->devicePixelRatioF()));
            // Reserves the chevron's width plus 8 px, so the text lines end before it.
            row.setTrailing(kPadding + 24 + 8);
        }

        // The two lines take 22 + 18 = 40 px in all.
        row.beginLines(kTitleHeight + kLineHeight);
        row.line(name, row.font(16, QFont::Medium), m_view->palette().color(QPalette::Text), kTitleHeight);
        row.line(chatroles::label(member.role), row.font(13), roleColor, kLineHeight);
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
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the list return an empty QVariant instead of reaching at().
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
    setUpAdminList(this);
    setUniformItemSizes(true);
    // The row's one action, its edit sheet, opens from Enter and from the context-menu keys too.
    const auto edit = [this](const QModelIndex &index) {
        if (chatroles::canEdit(m_model->member(index.row()).role))
            emit memberActivated(index.row());
    };
    // The open key and the actions keys go through the same canEdit check, so on a row that is not
    // editable both do nothing.
    installRowKeys(this, { .open = edit, .actions = [edit](const QModelIndex &index, const QPoint &) { edit(index); } });
}

void MemberListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left-button release over an editable row is handled here; every other release goes to
    // QListView.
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
    // Rows are painted rather than built from widgets, so only a repaint picks up new texts and a
    // mirrored chevron.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        viewport()->update();
}

} // namespace moxil
