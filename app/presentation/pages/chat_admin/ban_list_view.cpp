/*
 * Shows a chat's bans as a QListView over BanListModel, painted by BanRowDelegate with
 * AdminListRow. Each row has a red block avatar, the banned user's name, a kind line, an optional
 * reason line and an optional origin line, and, when the entry can be unbanned, an Unblock text
 * button at the trailing edge. The view and the delegate compute the button box with the same
 * buttonBoxLtr, so clicks land where the text is drawn; a click there, Enter, Delete or the row's
 * context menu each emits unblockRequested with the row number. The model holds the entries and
 * formats their texts.
 */
#include "presentation/pages/chat_admin/ban_list_view.h"

#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat_admin/admin_list_row.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace moxil {

namespace {

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

constexpr int kPadding = AdminListRow::padding;
constexpr int kTitleHeight = 22;
constexpr int kLineHeight = 18;
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);

// One kind line, plus one for a reason and one for a non-empty origin: between 1 and 3.
int lineCount(const ChatBanEntry &entry)
{
    return 1 + (entry.reason ? 1 : 0) + (BanListModel::originText(entry).isEmpty() ? 0 : 1);
}

// The button's box in left-to-right coordinates of the row.
QRect buttonBoxLtr(const QRect &row, const QFont &font)
{
    // Width is the localized Unblock text at 14 px medium plus 24; the box is 36 high, centred,
    // and ends kPadding pixels before the row's right edge.
    const QFontMetrics metrics(sizedFont(font, 14, QFont::Medium));
    const int width = metrics.horizontalAdvance(texts().unblockAction()) + 24;
    return QRect(row.right() - kPadding - width + 1, row.center().y() - 18, width, 36);
}

class BanRowDelegate : public QStyledItemDelegate {
public:
    explicit BanRowDelegate(BanListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const ChatBanEntry &entry = m_view->banModel()->entry(index.row());
        // Example: three lines give 24 + 22 + 3 * 18 = 100, above the 72 minimum, plus 1 for the
        // divider: 101.
        return QSize(320, std::max(72, 2 * 12 + kTitleHeight + lineCount(entry) * kLineHeight) + 1);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RowFocusScope rowFocus(painter, option);
        const ChatBanEntry &entry = m_view->banModel()->entry(index.row());
        const QPalette &palette = m_view->palette();
        AdminListRow row(painter, option, m_view, true);
        // Red disc at 12% alpha; the icon is inset 8 pixels on each side, 24 pixels inside the
        // 40-pixel disc.
        const QRect avatar = row.avatarDisc(kRed, 0.12);
        painter->drawPixmap(avatar.adjusted(8, 8, -8, -8),
            materialPixmap(QStringLiteral("block"), kRed, 24, m_view->devicePixelRatioF()));

        if (entry.canUnban()) {
            const QRect buttonLtr = buttonBoxLtr(row.row(), m_view->font());
            // The text column stops 8 pixels before the button: trailing runs from the row's right
            // edge to the button's left, plus 8.
            row.setTrailing(row.row().right() - buttonLtr.left() + 8);
            painter->setFont(row.font(14, QFont::Medium));
            painter->setPen(kGreen);
            painter->drawText(row.visual(buttonLtr), Qt::AlignCenter, texts().unblockAction());
        }

        // The same lineCount as sizeHint, so the block height matches the row height and the lines
        // come out centred.
        row.beginLines(kTitleHeight + lineCount(entry) * kLineHeight);
        row.line(
            BanListModel::displayName(entry), row.font(16, QFont::Medium), palette.color(QPalette::Text), kTitleHeight);
        // Permanent bans in red, temporary ones in orange.
        row.line(BanListModel::kindText(entry), row.font(12), entry.isPermanent ? kRed : kOrange, kLineHeight);
        if (entry.reason)
            row.line(texts().reasonText(*entry.reason), row.font(12), palette.color(QPalette::Text), kLineHeight);
        const QString origin = BanListModel::originText(entry);
        if (!origin.isEmpty()) {
            QColor faded = palette.color(QPalette::Text);
            faded.setAlphaF(0.5);
            row.line(origin, row.font(11), faded, kLineHeight);
        }
    }

private:
    BanListView *m_view;
};

} // namespace

void BanListModel::setBans(QList<ChatBanEntry> bans)
{
    // A full reset: attached views drop all rows and read them again.
    beginResetModel();
    m_bans = std::move(bans);
    endResetModel();
}

int BanListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent never has children.
    return parent.isValid() ? 0 : int(m_bans.size());
}

QVariant BanListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty QVariant instead of an out-of-range access.
    if (!index.isValid() || index.row() >= m_bans.size())
        return {};
    // Accessibility reads the same name that is shown.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayName(m_bans.at(index.row()));
    return {};
}

QString BanListModel::displayName(const ChatBanEntry &entry)
{
    if (entry.bannedUserName)
        return *entry.bannedUserName;
    // Without a name, falls back to the id text, or "?" when the id is missing too.
    return texts().userWithId(entry.userId ? QString::number(*entry.userId) : QStringLiteral("?"));
}

QString BanListModel::kindText(const ChatBanEntry &entry)
{
    const AppLocalizations l10n = texts();
    if (entry.isPermanent)
        return l10n.permanentBanTitle();
    // A temporary ban without an expiry date gets the generic temporary label.
    if (!entry.expiresAt)
        return l10n.temporaryBanLabel();
    return l10n.banUntilText(*entry.expiresAt);
}

QString BanListModel::originText(const ChatBanEntry &entry)
{
    QStringList parts;
    if (entry.bannedByName)
        parts << texts().bannedByText(*entry.bannedByName);
    if (entry.createdAt)
        parts << formatBanDate(*entry.createdAt);
    // Who banned and when, joined by " · "; empty when neither is known, which drops the origin
    // line.
    return parts.join(QStringLiteral(" · "));
}

BanListView::BanListView(QWidget *parent)
    : QListView(parent)
    , m_model(new BanListModel(this))
{
    setObjectName(QStringLiteral("banList"));
    setModel(m_model);
    setItemDelegate(new BanRowDelegate(this));
    setUpAdminList(this);
    // Rows differ in height with their line count, so each row's size hint is asked for.
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    // The row's one action, its Unblock button, answers Enter and Delete; the context-menu keys offer it
    // as a menu.
    const auto unblock = [this](const QModelIndex &index) {
        // Entries that cannot be unbanned ignore every route that calls this.
        if (m_model->entry(index.row()).canUnban())
            emit unblockRequested(index.row());
    };
    installRowKeys(this,
        { .open = unblock,
            .actions =
                [this, unblock](const QModelIndex &index, const QPoint &position) {
                    if (!m_model->entry(index.row()).canUnban())
                        return;
                    auto *menu = new QMenu(this);
                    menu->setObjectName(QStringLiteral("banRowMenu"));
                    // The menu deletes itself when closed, so repeated menus do not pile up on the
                    // view.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    // The persistent index follows the row while the menu is open and turns
                    // invalid if the row goes away.
                    const QPersistentModelIndex row(index);
                    menu->addAction(texts().unblockAction(), this, [row, unblock] {
                        if (row.isValid())
                            unblock(row);
                    });
                    // popup() returns at once; the action runs later, through the persistent
                    // index.
                    menu->popup(position);
                },
            .remove = unblock });
}

QRect BanListView::unblockRect(int row) const
{
    // An empty rect for an out-of-range row or one that cannot be unbanned, so no click there hits
    // a button.
    if (row < 0 || row >= m_model->rowCount() || !m_model->entry(row).canUnban())
        return {};
    // Drops the divider row as AdminListRow does, so the box matches the painted one.
    const QRect rowRect = visualRect(m_model->index(row)).adjusted(0, 0, 0, -1);
    // Mirrored for right-to-left the same way row.visual() mirrors it while painting.
    return QStyle::visualRect(layoutDirection(), rowRect, buttonBoxLtr(rowRect, font()));
}

void BanListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left-button release on the button emits; everything else goes on to QListView.
    if (event->button() == Qt::LeftButton && index.isValid()
        && unblockRect(index.row()).contains(event->position().toPoint())) {
        emit unblockRequested(index.row());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void BanListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    // Button widths depend on the language and their position on the direction, so the items are
    // laid out again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        scheduleDelayedItemsLayout();
}

} // namespace moxil
