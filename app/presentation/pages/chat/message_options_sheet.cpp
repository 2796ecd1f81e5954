/*
 * Builds the message sheet and opens it in a bottom ModalOverlay. A card with curved top corners
 * holds a stacked widget. Its first page lists the quick reactions and the allowed entries, and
 * its second page is the full emoji grid. messageOptionsFor decides once which entries appear.
 * Every choice goes through one of two guarded lambdas, which close the overlay first and then
 * call the caller's handler, so a second click after closing does nothing.
 */
#include "presentation/pages/chat/message_options_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/pages/chat/chat_app_bar.h"
#include "presentation/pages/chat/emoji_palette.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Fixed accent colours, whatever the theme: orange for resend and moderate, red for delete.
const QColor orange(0xFF, 0x98, 0x00);
const QColor red(0xF4, 0x43, 0x36);

// The sheet's card: the surface colour with the top corners curved.
class SheetCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::current().surfaceContainerLow);
        // Only the top corners curve, as quadratic arcs of radius 16; the bottom edge stays
        // square.
        const qreal r = 16;
        QPainterPath path;
        path.moveTo(0, height());
        path.lineTo(0, r);
        path.quadTo(0, 0, r, 0);
        path.lineTo(width() - r, 0);
        path.quadTo(width(), 0, width(), r);
        path.lineTo(width(), height());
        path.closeSubpath();
        painter.drawPath(path);
    }
};

// The entries' scroll area asks for the whole height of its entries: QScrollArea's own hint stops at 24 lines
// of text, which a full set of entries passes, and would scroll a sheet that the window has room for. The
// overlay caps the sheet's height; only then does the list scroll.
class EntriesScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        // The frame counts on both sides; with NoFrame, as used below, it is 0, so the hint is the
        // entries' own.
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

} // namespace

MessageOptionsVisibility messageOptionsFor(
    const Message &message, const ChatActions &actions, std::optional<std::int64_t> currentUserId)
{
    const bool own = isOwnMessage(message, currentUserId);
    MessageOptionsVisibility v;
    // Resend is offered only for the user's own failed message. Moderating needs someone else's
    // message with a known sender and moderation rights. Deleting needs ownership or the delete
    // right.
    v.resend = own && message.status == MessageStatus::failed;
    v.pin = actions.canPinMessages;
    v.moderate = !own && hasModerationRights(actions) && message.sender.has_value();
    v.remove = own || actions.canDeleteMessages;
    return v;
}

const QStringList &quickReactions()
{
    static const QStringList emoji
        = { QString::fromUtf8("👍"), QString::fromUtf8("👎"), QString::fromUtf8("😊"), QString::fromUtf8("😢") };
    return emoji;
}

ModalOverlay *showMessageOptions(QWidget *context, const Message &message, const ChatActions &actions,
    std::optional<std::int64_t> currentUserId, MessageOptionsHandlers handlers)
{
    // Without a context there is nothing to attach the overlay to, and the handlers are never
    // called.
    if (!context)
        return nullptr;
    // Falls back to default localisations when none are available.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    const ColorScheme &scheme = AppTheme::current();
    const MessageOptionsVisibility visible = messageOptionsFor(message, actions, currentUserId);
    // Reaction user ids are text, so the user id is compared in decimal; it stays empty when no
    // user is known.
    const QString userText = currentUserId ? QString::number(*currentUserId) : QString();

    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Bottom);
    overlay->setMaxWidth(560);
    overlay->setMaxHeightFactor(0.85);
    // The guard turns null if the overlay is deleted, so a late click never touches a freed
    // overlay.
    QPointer<ModalOverlay> guard(overlay);
    // The handlers are moved into one shared object, so both lambdas, and every copy of them held
    // by a connection, call the same handlers.
    auto shared = std::make_shared<MessageOptionsHandlers>(std::move(handlers));
    auto choose = [guard, shared](MessageOption option) {
        // A dismissed overlay ignores further choices, so two quick clicks report only one.
        if (!guard || guard->isDismissed())
            return;
        // Dismissing first means the handler runs with the sheet already closing.
        guard->dismiss();
        if (shared->option)
            shared->option(option);
    };
    auto react = [guard, shared](const QString &emoji) {
        if (!guard || guard->isDismissed())
            return;
        guard->dismiss();
        if (shared->reaction)
            shared->reaction(emoji);
    };

    auto *card = new SheetCard();
    card->setObjectName(QStringLiteral("messageOptionsSheet"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 12, 0, 8);
    auto *pages = new QStackedWidget(card);
    cardLayout->addWidget(pages);

    // Main view.
    auto *mainScroll = new EntriesScrollArea;
    mainScroll->setObjectName(QStringLiteral("messageOptionsEntries"));
    mainScroll->setFrameShape(QFrame::NoFrame);
    mainScroll->setWidgetResizable(true);
    mainScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *main = new QWidget;
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(8, 0, 8, 8);
    mainLayout->setSpacing(0);
    auto *quick = new QHBoxLayout;
    quick->setSpacing(4);
    QFont emojiFont = main->font();
    emojiFont.setPixelSize(28);
    for (int i = 0; i < quickReactions().size(); ++i) {
        const QString emoji = quickReactions().at(i);
        bool active = false;
        // A quick reaction is active when the user already reacted with that emoji; with no known
        // user it never is.
        for (const MessageReaction &r : message.reactions)
            active = active || (r.emoji == emoji && !userText.isEmpty() && r.userId == userText);
        auto *button = new QToolButton(main);
        button->setObjectName(QStringLiteral("quickReaction%1").arg(i));
        button->setProperty("active", active);
        button->setText(emoji);
        button->setFont(emojiFont);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(52, 52);
        // Active reactions get a light blue fill, and every button shows a grey fill on hover.
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 24px; background: %1; }"
                                             "QToolButton:hover { background: %2; }")
                                  .arg(active ? QStringLiteral("rgba(33,150,243,0.15)") : QStringLiteral("transparent"),
                                      QStringLiteral("rgba(128,128,128,0.15)")));
        // The card is the connection's context, so the connection ends when the card is destroyed.
        QObject::connect(button, &QToolButton::clicked, card, [react, emoji] { react(emoji); });
        // A stretch before each button and one after the last spread the five buttons evenly
        // across the row.
        quick->addStretch(1);
        quick->addWidget(button);
    }
    auto *more = new QToolButton(main);
    more->setObjectName(QStringLiteral("moreReactions"));
    more->setIcon(materialIcon(QStringLiteral("add_reaction"), &ColorScheme::onSurfaceVariant, 28));
    more->setIconSize(QSize(28, 28));
    more->setFixedSize(52, 52);
    more->setAutoRaise(true);
    more->setToolTip(l10n.moreReactions());
    more->setCursor(Qt::PointingHandCursor);
    quick->addStretch(1);
    quick->addWidget(more);
    quick->addStretch(1);
    mainLayout->addLayout(quick);
    auto *divider = new QFrame(main);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
    mainLayout->addSpacing(6);
    mainLayout->addWidget(divider);

    // Adds an entry button only when it is shown; an invalid icon or text colour falls back to the
    // scheme's on-surface variant or on-surface colour.
    auto entry = [&](bool shown, const char *name, const QString &icon, const QColor &iconColour, const QString &label,
                     const QColor &textColour, MessageOption option) {
        if (!shown)
            return;
        auto *button = new QPushButton(main);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(label);
        button->setIcon(materialIcon(icon, iconColour.isValid() ? iconColour : scheme.onSurfaceVariant, 22));
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
        // The height goes in the button's own rule: the application's QPushButton rule sets a minimum height
        // of its own, which would replace one set in code whenever the style is applied.
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; min-height: 48px;"
                           " border-radius: 8px; background: transparent; color: %1; font-size: 15px; }"
                           "QPushButton:hover { background: rgba(128,128,128,0.12); }")
                .arg((textColour.isValid() ? textColour : scheme.onSurface).name()));
        // Takes the direction from the context, since the card has no parent to inherit it from at
        // this point.
        button->setLayoutDirection(context->layoutDirection());
        QObject::connect(button, &QPushButton::clicked, card, [choose, option] { choose(option); });
        mainLayout->addWidget(button);
    };
    // Entries are added in the order of MessageOptionsVisibility; resend colours only its icon,
    // while moderate and delete colour both icon and text.
    entry(visible.resend, "optionResend", QStringLiteral("refresh"), orange, l10n.resendMessage(), {},
        MessageOption::resend);
    entry(visible.reply, "optionReply", QStringLiteral("reply"), {}, l10n.reply(), {}, MessageOption::reply);
    entry(visible.copy, "optionCopy", QStringLiteral("content_copy"), {}, l10n.copy(), {}, MessageOption::copy);
    entry(visible.pin, "optionPin", message.isPinned ? QStringLiteral("push_pin") : QStringLiteral("push_pin"), {},
        message.isPinned ? l10n.unpinMessage() : l10n.pinMessage(), {}, MessageOption::pin);
    entry(visible.link, "optionLink", QStringLiteral("link"), {}, l10n.messageLink(), {}, MessageOption::link);
    entry(
        visible.report, "optionReport", QStringLiteral("outlined_flag"), {}, l10n.report(), {}, MessageOption::report);
    entry(visible.moderate, "optionModerate", QStringLiteral("shield"), orange, l10n.moderateUser(), orange,
        MessageOption::moderate);
    entry(visible.remove, "optionDelete", QStringLiteral("delete_outline"), red, l10n.delete_(), red,
        MessageOption::remove);
    mainLayout->addSpacing(8);
    // The stretch keeps the entries at the top when the scroll area gives more room than they
    // need.
    mainLayout->addStretch(1);
    mainScroll->setWidget(main);
    // The main view is the stacked widget's first page, so it is the page the sheet opens on.
    pages->addWidget(mainScroll);

    // Reaction grid.
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("reactionGrid"));
    grid->setFixedHeight(300);
    auto *gridLayout = new QVBoxLayout(grid);
    gridLayout->setContentsMargins(8, 0, 8, 0);
    auto *header = new QHBoxLayout;
    auto *back = new QToolButton(grid);
    back->setObjectName(QStringLiteral("reactionGridBack"));
    // In a right-to-left layout the back arrow points forward, toward the start of the line.
    back->setIcon(materialIcon(
        context->layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
        scheme.onSurface, 22));
    back->setAutoRaise(true);
    header->addWidget(back);
    auto *title = new QLabel(l10n.selectReaction(), grid);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    header->addWidget(title, 1);
    gridLayout->addLayout(header);
    auto *palette = new EmojiPalette(250, 22, grid);
    palette->setStyleSheet(QStringLiteral("#emojiPalette { background: transparent; }"));
    // A choice in the grid goes through the same guarded react as the quick buttons.
    QObject::connect(palette, &EmojiPalette::emojiChosen, card, [react](const QString &emoji) { react(emoji); });
    gridLayout->addWidget(palette);
    pages->addWidget(grid);

    // More and back only switch pages; neither closes the sheet.
    QObject::connect(more, &QToolButton::clicked, card, [pages, grid] { pages->setCurrentWidget(grid); });
    QObject::connect(back, &QToolButton::clicked, card, [pages, mainScroll] { pages->setCurrentWidget(mainScroll); });

    overlay->setContent(card);
    overlay->open();
    return overlay;
}

} // namespace moxil
