#include "presentation/shell/create_sheet.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kTopRadius = 16;

// The sheet's surface: the window colour with rounded top corners, and the drag handle.
class SheetSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + kTopRadius);
        path.arcTo(QRectF(r.left(), r.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
        path.lineTo(r.right() + 1 - kTopRadius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * kTopRadius, r.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, palette().color(QPalette::Window));

        // Drag handle: 40 by 4, corner radius 2, grey.
        const QRectF handle((r.width() - 40) / 2.0, 12, 40, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
        painter.drawRoundedRect(handle, 2, 2);
    }
};

// A list entry led by a coloured circle with a white icon.
class SheetEntry : public QAbstractButton {
public:
    SheetEntry(const QString &icon, const QColor &circle, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_circle(circle)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return { 320, 56 }; }

protected:
    // Up and Down go to the entry above or below, as in the other sheets; Tab still goes round the whole sheet.
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The sheet holds its entries and nothing else that takes the focus.
            const QList<QAbstractButton *> entries
                = parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
            const qsizetype at = entries.indexOf(this) + (event->key() == Qt::Key_Down ? 1 : -1);
            if (at >= 0 && at < entries.size())
                entries.at(at)->setFocus(event->key() == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = palette().color(QPalette::Text);
            hover.setAlpha(14);
            painter.fillRect(rect(), hover);
        }
        // Laid out for left-to-right and mirrored as a whole, so that in a right-to-left language the icon
        // stands at the right edge right beside its label.
        const QRect circle = QStyle::visualRect(layoutDirection(), rect(), QRect(16, (height() - 40) / 2, 40, 40));
        const QRect label = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(16 + 40 + 17, 0, -16, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_circle);
        painter.drawEllipse(circle);
        painter.drawPixmap(circle.adjusted(8, 8, -8, -8), materialPixmap(m_icon, Qt::white, 24, devicePixelRatioF()));
        QFont labelFont = font();
        labelFont.setPixelSize(16);
        painter.setFont(labelFont);
        painter.setPen(palette().color(QPalette::Text));
        const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), Qt::AlignVCenter | Qt::AlignLeading);
        painter.drawText(label, alignment, text());
    }

private:
    QString m_icon;
    QColor m_circle;
};

} // namespace

namespace {

// Each entry opens its page where the layout is when it is chosen, not where it was when the sheet opened.
void connectEntry(QAbstractButton *entry, ModalOverlay *overlay, QWidget *context, PageRequest request)
{
    QObject::connect(entry, &QAbstractButton::clicked, overlay,
        [guard = QPointer<ModalOverlay>(overlay), opener = QPointer<QWidget>(context), request] {
            if (!guard || guard->isDismissed())
                return;
            guard->dismiss();
            openPage(opener, request);
        });
}

} // namespace

void showCreateBottomSheet(QWidget *context)
{
    if (!context)
        return;
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());

    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Bottom);
    overlay->setMaxWidth(640);
    overlay->setObjectName(QStringLiteral("createSheetOverlay"));

    auto *sheet = new SheetSurface();
    sheet->setObjectName(QStringLiteral("createSheet"));
    sheet->setPalette(context->palette());
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 28, 0, 16);
    layout->setSpacing(0);

    auto *createChat = new SheetEntry(QStringLiteral("chat"), QColor(0x21, 0x96, 0xF3), l10n.createChat(), sheet);
    createChat->setObjectName(QStringLiteral("createChatEntry"));
    layout->addWidget(createChat);
    connectEntry(createChat, overlay, context, { QStringLiteral("/chats/create"), {}, PageRequest::Mode::go });
    auto *createPoint = new SheetEntry(QStringLiteral("place"), QColor(0xFF, 0x98, 0x00), l10n.createPoint(), sheet);
    createPoint->setObjectName(QStringLiteral("createPointEntry"));
    layout->addWidget(createPoint);
    connectEntry(createPoint, overlay, context, { QStringLiteral("/points/create-map"), {}, PageRequest::Mode::go });
    // The narrow layout starts a direct chat from the chats list's own button; the wide one has it here.
    if (inDesktopLayout(context)) {
        auto *newDirect
            = new SheetEntry(QStringLiteral("lock"), QColor(0x4C, 0xAF, 0x50), l10n.newDirectMessage(), sheet);
        newDirect->setObjectName(QStringLiteral("newDirectMessageEntry"));
        layout->addWidget(newDirect);
        connectEntry(newDirect, overlay, context, { QStringLiteral("/chats/new-direct") });
    }

    overlay->setContent(sheet);
    overlay->open();
}

} // namespace moxil
