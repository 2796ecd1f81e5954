/*
 * Builds and opens the help dialogs over a window. showHelpDialog assembles a gradient header with
 * an icon, white title, close button and intro, then a scroll area of HelpSectionTile rows and a
 * footer with a default button, and puts them into a HelpDialogCard shown by a centred
 * ModalOverlay. The card reports its height as the sum of its parts at the width it gets, so the
 * overlay sizes it to its content under the height cap and the scroll area takes what is cut. Both
 * buttons close through one guarded dismiss. The chat and points variants only supply texts, icons
 * and colours.
 */
#include "presentation/widgets/dialogs/help_dialog.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Radius of the whole card; HelpHeader uses it again on its top corners so the gradient follows
// the card's outline.
constexpr int kDialogRadius = 20;
// Radius of each section tile, smaller than the card's.
constexpr int kTileRadius = 14;

// Takes the colour by value, so the caller's colour stays as it was; alpha is absolute, from 0 to
// 1, not a fraction of the old alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Pixel sizes given with a fraction become point sizes (a pixel is 0.75 point at the usual 96 dpi).
QFont sizedFont(const QFont &base, qreal pixelSize, bool bold = false)
{
    // Copies the base font so only its size and weight change.
    QFont font = base;
    // Example: 13.5 px becomes 10.125 pt, 18 px becomes 13.5 pt.
    font.setPointSizeF(pixelSize * 0.75);
    font.setBold(bold);
    return font;
}

// A paragraph with a line height given as a factor of the font size. Qt's proportional line height scales
// the font's own line spacing, which is already about 1.2 times its size.
QString paragraph(const QString &text, qreal lineHeight)
{
    // Escaped first so the text shows literally; only line breaks become markup.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // The factor is divided by 1.2 to undo the font's own spacing: 1.45 gives round(120.83) = 121
    // %, 1.4 gives 117 %.
    return QStringLiteral("<p style=\"line-height:%1%; margin:0;\">%2</p>").arg(qRound(lineHeight / 1.2 * 100)).arg(html);
}

// An icon on a tinted circle: `padding` pixels of circle around the icon.
class CircleIcon : public QWidget {
public:
    CircleIcon(const QString &icon, const QColor &iconColor, const QColor &circleColor, int iconSize, int padding,
               QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_iconColor(iconColor)
        , m_circleColor(circleColor)
        , m_iconSize(iconSize)
        , m_padding(padding)
    {
        // The widget is exactly the circle's square, so the ellipse painted over its whole rect is
        // the circle.
        setFixedSize(iconSize + 2 * padding, iconSize + 2 * padding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_circleColor);
        painter.drawEllipse(rect());
        // The icon fills the square inside the padding; the device pixel ratio goes to
        // materialPixmap along with the size.
        painter.drawPixmap(QRect(m_padding, m_padding, m_iconSize, m_iconSize),
                           materialPixmap(m_icon, m_iconColor, m_iconSize, devicePixelRatioF()));
    }

private:
    QString m_icon;
    QColor m_iconColor;
    QColor m_circleColor;
    int m_iconSize;
    int m_padding;
};

// The header: a diagonal gradient of the accent colour with rounded top corners.
class HelpHeader : public QWidget {
public:
    HelpHeader(const QColor &accent, QWidget *parent)
        : QWidget(parent)
        , m_accent(accent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from the top-left corner in the accent colour to the bottom-right with
        // alpha 0.75.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_accent);
        gradient.setColorAt(1, withAlpha(m_accent, 0.75));
        QPainterPath path;
        const QRectF r = rect();
        // The bottom corners stay square so the header meets the section list flush; only the top
        // corners follow the card's radius.
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + kDialogRadius);
        // Qt angles grow counter-clockwise, so starting at 180 and sweeping -90 traces the
        // top-left quarter clockwise from the left edge up to the top edge.
        path.arcTo(QRectF(r.left(), r.top(), 2 * kDialogRadius, 2 * kDialogRadius), 180, -90);
        path.lineTo(r.right() + 1 - kDialogRadius, r.top());
        // The top-right quarter, from 90 down to 0 degrees, ending on the right edge.
        path.arcTo(QRectF(r.right() + 1 - 2 * kDialogRadius, r.top(), 2 * kDialogRadius, 2 * kDialogRadius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, gradient);
    }

private:
    QColor m_accent;
};

// The dialog card: as tall as its content, the section list taking what remains under the caps.
class HelpDialogCard : public QWidget {
public:
    HelpDialogCard(QWidget *header, QWidget *sections, QScrollArea *scroll, QWidget *footer, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_header(header)
        , m_sections(sections)
        , m_scroll(scroll)
        , m_footer(footer)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the overlay ask how tall the card must be at the width it has
        // chosen.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    // Sums the heights of header, full section list and footer at this width, measuring the
    // sections widget rather than the scroll area around it; the overlay clamps the sum to its
    // cap, and the scroll area, stretched in the layout, scrolls whatever is cut off.
    int heightForWidth(int width) const override
    {
        const auto heightOf = [width](const QWidget *widget) {
            // A widget without height-for-width, or one answering a negative height, falls back to
            // its size hint's height.
            const int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
            return h >= 0 ? h : widget->sizeHint().height();
        };
        return heightOf(m_header) + heightOf(m_sections) + heightOf(m_footer);
    }

    // 520 is also the width cap the overlay applies in windows at least 560 pixels wide.
    QSize sizeHint() const override { return {520, heightForWidth(520)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        // Same radius as the header's top corners, so the gradient sits exactly inside this
        // outline.
        painter.drawRoundedRect(rect(), kDialogRadius, kDialogRadius);
    }

private:
    QWidget *m_header;
    QWidget *m_sections;
    QScrollArea *m_scroll;
    QWidget *m_footer;
};

// A wrapped rich-text label whose text is white at the given alpha, set through its palette rather
// than a style sheet.
QLabel *whiteLabel(const QString &html, const QFont &font, qreal alpha, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withAlpha(Qt::white, alpha));
    label->setPalette(palette);
    return label;
}

} // namespace

// Lays out a tinted icon at the top left and a column of bold title over body text; the tile keeps
// its own copy of the section for section() and its colours.
HelpSectionTile::HelpSectionTile(const HelpSection &section, bool isDark, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
    , m_isDark(isDark)
{
    setObjectName(QStringLiteral("helpSectionTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    // No alignment on the row itself: an aligned layout takes its size hint's height, which a wrapped label
    // measures at a wider width than it gets, and would cut the body short in a narrow window.

    auto *icon = new CircleIcon(section.icon, section.color, withAlpha(section.color, 0.22), 22, 9, this);
    // Example: a 22-pixel icon with 9 pixels of padding gives a 40-pixel circle, tinted with the
    // section colour at alpha 0.22.
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("helpSectionTitle"));
    // Plain text, so a title with markup characters shows as typed.
    title->setTextFormat(Qt::PlainText);
    title->setText(section.title);
    title->setWordWrap(true);
    title->setFont(sizedFont(font(), 15, true));
    column->addWidget(title);
    auto *body = new QLabel(this);
    body->setObjectName(QStringLiteral("helpSectionBody"));
    // Rich text carries the line-height paragraph; paragraph() has already escaped the body.
    body->setTextFormat(Qt::RichText);
    body->setText(paragraph(section.body, 1.45));
    body->setWordWrap(true);
    body->setFont(sizedFont(font(), 13.5));
    column->addWidget(body);
    column->addStretch(1); // a short text stays at the top beside the icon
    // Stretch 1 gives the text column all the width the icon leaves.
    row->addLayout(column, 1);
}

QColor HelpSectionTile::fillColor() const
{
    // The alpha is stronger in a dark theme, 0.18 against 0.10, painted over the card's window
    // colour.
    return withAlpha(m_section.color, m_isDark ? 0.18 : 0.10);
}

QColor HelpSectionTile::borderColor() const
{
    return withAlpha(m_section.color, 0.25);
}

void HelpSectionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(fillColor());
    // Inset by half a pixel so the one-pixel border lands on whole pixels instead of being half
    // clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
}

void showHelpDialog(QWidget *context, const QColor &accentColor, const QString &headerIcon, const QString &intro,
                    const QList<HelpSection> &sections, const QString &title)
{
    // With no context there is no window to sit in, so nothing opens.
    if (!context)
        return;
    // Noted once: every tile is drawn for the theme the dialog opened in.
    const bool isDark = context->palette().color(QPalette::Window).lightness() < 128;
    // Falls back to default-constructed localizations when none can be found.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());

    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(16, 24);
    // Example: an 800-wide window caps the card at 520; a 400-wide one at 368, leaving 16 on each
    // side as the insets do.
    overlay->setMaxWidthRule([](const QSize &window) { return window.width() >= 560 ? 520 : window.width() - 32; });
    // Example: in a 700-tall window the cap is min(700 - 48, 574) = 574 pixels; taller content
    // scrolls in the section list.
    overlay->setMaxHeightFactor(0.82);
    // The close lambda checks the guard, so it calls dismiss only while the overlay still exists.
    QPointer<ModalOverlay> guard(overlay);
    const auto close = [guard] {
        if (guard)
            guard->dismiss();
    };

    // Header.
    auto *header = new HelpHeader(accentColor, nullptr);
    header->setObjectName(QStringLiteral("helpDialogHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 24, 20, 20);
    headerLayout->setSpacing(8);
    auto *headerRow = new QHBoxLayout();
    headerRow->setSpacing(14);
    // A white 26-pixel icon on a white circle at alpha 0.22, 46 pixels across with padding 10.
    headerRow->addWidget(new CircleIcon(headerIcon, Qt::white, withAlpha(Qt::white, 0.22), 26, 10, header));
    auto *titleLabel = new QLabel(header);
    titleLabel->setObjectName(QStringLiteral("helpDialogTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);
    // Fonts derive from the opener's font, so the dialog follows its family and scale.
    titleLabel->setFont(sizedFont(context->font(), 18, true));
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    titleLabel->setPalette(titlePalette);
    headerRow->addWidget(titleLabel, 1);
    auto *closeButton = new QToolButton(header);
    closeButton->setObjectName(QStringLiteral("helpDialogClose"));
    closeButton->setIcon(materialIcon(QStringLiteral("close"), Qt::white, 24));
    closeButton->setIconSize(QSize(24, 24));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    // The 18-pixel radius on a 36-pixel button (a 24-pixel icon plus 6 of padding on each side)
    // makes the hover highlight round.
    closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; padding: 6px; }"
                                              "QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
    // With the overlay as context object, the connection ends when the overlay is deleted.
    QObject::connect(closeButton, &QToolButton::clicked, overlay, close);
    headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    headerLayout->addLayout(headerRow);
    // The intro is white at alpha 0.92 with a 1.4 line height, readable on the gradient.
    auto *introLabel = whiteLabel(paragraph(intro, 1.4), sizedFont(context->font(), 13.5), 0.92, header);
    introLabel->setObjectName(QStringLiteral("helpDialogIntro"));
    headerLayout->addWidget(introLabel);

    // Sections.
    auto *sectionsWidget = new QWidget();
    sectionsWidget->setObjectName(QStringLiteral("helpDialogSections"));
    sectionsWidget->setAutoFillBackground(false);
    auto *sectionsLayout = new QVBoxLayout(sectionsWidget);
    sectionsLayout->setContentsMargins(20, 18, 20, 12);
    sectionsLayout->setSpacing(14);
    // An empty list leaves only the stretch, so the area between header and footer stays blank.
    for (const HelpSection &section : sections)
        sectionsLayout->addWidget(new HelpSectionTile(section, isDark, sectionsWidget));
    // Keeps the tiles at the top when the viewport is taller than the list.
    sectionsLayout->addStretch();
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("helpDialogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // No sideways scrolling: with a resizable widget the tiles take the viewport's width and wrap
    // their text to it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(sectionsWidget);
    // Neither the viewport nor the sections widget paints a background, so the card's rounded
    // window colour shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // The object-name selector keeps the transparent background from cascading to the tiles
    // inside.
    sectionsWidget->setStyleSheet(QStringLiteral("#helpDialogSections { background: transparent; }"));

    // Footer.
    auto *footer = new QWidget();
    footer->setObjectName(QStringLiteral("helpDialogFooter"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(12, 4, 12, 12);
    footerLayout->addStretch();
    // The label comes from the localizations resolved at the start of this function.
    auto *gotIt = new QPushButton(l10n.gotIt(), footer);
    gotIt->setObjectName(QStringLiteral("helpDialogGotIt"));
    gotIt->setDefault(true); // Enter
    gotIt->setCursor(Qt::PointingHandCursor);
    gotIt->setProperty("variant", QStringLiteral("text"));
    // Both buttons share the same guarded close, so either one dismisses the overlay in the same
    // way.
    QObject::connect(gotIt, &QPushButton::clicked, overlay, close);
    footerLayout->addWidget(gotIt);

    // The card gets its parts only to measure them; the layout below places them.
    auto *card = new HelpDialogCard(header, sectionsWidget, scroll, footer);
    card->setObjectName(QStringLiteral("helpDialog"));
    // The card has no parent until setContent, so it gets the opener's palette here for its
    // painted window colour.
    card->setPalette(context->palette());
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    // The parts were built before the card existed; they become its children here, before the
    // layout adds them.
    header->setParent(card);
    scroll->setParent(card);
    footer->setParent(card);
    cardLayout->addWidget(header);
    // Stretch 1 gives the scroll area any height the overlay grants beyond header and footer.
    cardLayout->addWidget(scroll, 1);
    cardLayout->addWidget(footer);

    // setContent parents the card to the overlay and lays it out; open then shows it, and with no
    // text field in the card, DialogKeys moves the focus to the default button when it is usable.
    overlay->setContent(card);
    overlay->open();
}

// Seven sections, each with its own icon and colour.
void showChatHelpDialog(QWidget *context)
{
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    const QList<HelpSection> sections{
        {QStringLiteral("chat_bubble_outline"), QColor(0x2E7D32), l10n.chatHelpIntroTitle(), l10n.chatHelpIntroBody()},
        {QStringLiteral("trending_up"), QColor(0xEF6C00), l10n.chatHelpLevelsTitle(), l10n.chatHelpLevelsBody()},
        {QStringLiteral("outlined_flag"), QColor(0xC62828), l10n.chatHelpCaptureTitle(), l10n.chatHelpCaptureBody()},
        {QStringLiteral("shield"), QColor(0x1565C0), l10n.chatHelpImmunityTitle(), l10n.chatHelpImmunityBody()},
        {QStringLiteral("monetization_on"), QColor(0xB8860B), l10n.chatHelpCostsTitle(), l10n.chatHelpCostsBody()},
        {QStringLiteral("trending_down"), QColor(0x6A1B9A), l10n.chatHelpLevelDropTitle(), l10n.chatHelpLevelDropBody()},
        {QStringLiteral("badge"), QColor(0x00838F), l10n.chatHelpNicknameTitle(), l10n.chatHelpNicknameBody()},
    };
    // The header's accent is the same colour as the first section's.
    showHelpDialog(context, QColor(0x2E7D32), QStringLiteral("forum"), l10n.chatHelpHero(), sections,
                   l10n.chatHelpTitle());
}

void showPointsHelpDialog(QWidget *context)
{
    // Five sections, each with its own icon and colour.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    const QList<HelpSection> sections{
        {QStringLiteral("storefront"), QColor(0x1976D2), l10n.pointsHelpIntroTitle(), l10n.pointsHelpIntroBody()},
        {QStringLiteral("schedule"), QColor(0xEF6C00), l10n.pointsHelpLifespanTitle(), l10n.pointsHelpLifespanBody()},
        {QStringLiteral("event"), QColor(0xC2185B), l10n.pointsHelpEventsTitle(), l10n.pointsHelpEventsBody()},
        {QStringLiteral("payments"), QColor(0xB8860B), l10n.pointsHelpPricingTitle(), l10n.pointsHelpPricingBody()},
        {QStringLiteral("star_outline"), QColor(0x2E7D32), l10n.pointsHelpCheckinsTitle(), l10n.pointsHelpCheckinsBody()},
    };
    // As in the chat help, the header's accent repeats the first section's colour.
    showHelpDialog(context, QColor(0x1976D2), QStringLiteral("place"), l10n.pointsHelpHero(), sections,
                   l10n.pointsHelpTitle());
}

} // namespace moxil
