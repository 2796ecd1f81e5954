#include "presentation/pages/chat_admin/ban_list_view.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"

#include <QEvent>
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

constexpr int kPadding = 16;
constexpr int kAvatar = 40;
constexpr int kTitleHeight = 22;
constexpr int kLineHeight = 18;
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);

int lineCount(const ChatBanEntry &entry)
{
    return 1 + (entry.reason ? 1 : 0) + (BanListModel::originText(entry).isEmpty() ? 0 : 1);
}

QFont sized(QFont font, int pixels, int weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The button's box in left-to-right coordinates of the row.
QRect buttonBoxLtr(const QRect &row, const QFont &font)
{
    const QFontMetrics metrics(sized(font, 14, QFont::Medium));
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
        return QSize(320, std::max(72, 2 * 12 + kTitleHeight + lineCount(entry) * kLineHeight) + 1);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ChatBanEntry &entry = m_view->banModel()->entry(index.row());
        const Qt::LayoutDirection direction = m_view->layoutDirection();
        const QRect row = option.rect.adjusted(0, 0, 0, -1);
        const QPalette &palette = m_view->palette();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = palette.color(QPalette::Text);
            hover.setAlpha(12);
            painter->fillRect(row, hover);
        }
        // Divider below the row.
        QColor divider = palette.color(QPalette::Text);
        divider.setAlpha(30);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), divider);

        const QRect avatar = QStyle::visualRect(
            direction, row, QRect(row.left() + kPadding, row.center().y() - kAvatar / 2, kAvatar, kAvatar));
        QColor disc = kRed;
        disc.setAlphaF(0.12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(disc);
        painter->drawEllipse(avatar);
        painter->drawPixmap(avatar.adjusted(8, 8, -8, -8),
            materialPixmap(QStringLiteral("block"), kRed, 24, m_view->devicePixelRatioF()));

        int trailing = kPadding;
        if (entry.canUnban()) {
            const QRect buttonLtr = buttonBoxLtr(row, m_view->font());
            trailing = row.right() - buttonLtr.left() + 8;
            const QRect button = QStyle::visualRect(direction, row, buttonLtr);
            painter->setFont(sized(m_view->font(), 14, QFont::Medium));
            painter->setPen(kGreen);
            painter->drawText(button, Qt::AlignCenter, texts().unblockAction());
        }

        const int textLeft = row.left() + kPadding + kAvatar + 16;
        const int textWidth = std::max(0, row.right() - trailing - textLeft);
        const int blockHeight = kTitleHeight + lineCount(entry) * kLineHeight;
        int y = row.center().y() - blockHeight / 2;
        const Qt::Alignment align = QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter);
        const auto line = [&](const QString &text, const QFont &font, const QColor &color, int height) {
            const QRect box = QStyle::visualRect(direction, row, QRect(textLeft, y, textWidth, height));
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(box, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth));
            y += height;
        };
        line(BanListModel::displayName(entry), sized(m_view->font(), 16, QFont::Medium), palette.color(QPalette::Text),
            kTitleHeight);
        line(BanListModel::kindText(entry), sized(m_view->font(), 12), entry.isPermanent ? kRed : kOrange, kLineHeight);
        if (entry.reason)
            line(texts().reasonText(*entry.reason), sized(m_view->font(), 12), palette.color(QPalette::Text),
                kLineHeight);
        const QString origin = BanListModel::originText(entry);
        if (!origin.isEmpty()) {
            QColor faded = palette.color(QPalette::Text);
            faded.setAlphaF(0.5);
            line(origin, sized(m_view->font(), 11), faded, kLineHeight);
        }
        painter->restore();
    }

private:
    BanListView *m_view;
};

} // namespace

void BanListModel::setBans(QList<ChatBanEntry> bans)
{
    beginResetModel();
    m_bans = std::move(bans);
    endResetModel();
}

int BanListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bans.size());
}

QVariant BanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_bans.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayName(m_bans.at(index.row()));
    return {};
}

QString BanListModel::displayName(const ChatBanEntry &entry)
{
    if (entry.bannedUserName)
        return *entry.bannedUserName;
    return texts().userWithId(entry.userId ? QString::number(*entry.userId) : QStringLiteral("?"));
}

QString BanListModel::kindText(const ChatBanEntry &entry)
{
    const AppLocalizations l10n = texts();
    if (entry.isPermanent)
        return l10n.permanentBanTitle();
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
    return parts.join(QStringLiteral(" · "));
}

BanListView::BanListView(QWidget *parent)
    : QListView(parent)
    , m_model(new BanListModel(this))
{
    setObjectName(QStringLiteral("banList"));
    setModel(m_model);
    setItemDelegate(new BanRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setUniformItemSizes(false);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
}

QRect BanListView::unblockRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->entry(row).canUnban())
        return {};
    const QRect rowRect = visualRect(m_model->index(row)).adjusted(0, 0, 0, -1);
    return QStyle::visualRect(layoutDirection(), rowRect, buttonBoxLtr(rowRect, font()));
}

void BanListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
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
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        scheduleDelayedItemsLayout();
}

} // namespace moxil
