/*
 * ElidedLabel paints its own text instead of QLabel's: lay splits the text into at most m_maxLines
 * lines at a given width, eliding the last one and optionally shrinking a single line's font
 * first. shownAt caches each layout by width and drops the cache when the text changes, when a
 * setter runs, or when a font, style, direction or language event arrives. Painting, isElided,
 * shownLines and heightForWidth all go through shownAt. paintEvent and resizeEvent then make the
 * full text the tooltip while it is cut.
 */
#include "presentation/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace moxil {

namespace {

// The direction a text reads in: its first strong character's, so a Latin name in an Arabic interface is cut at
// its own end.
Qt::LayoutDirection readingDirection(const QString &text, Qt::LayoutDirection fallback)
{
    // Neutral characters such as digits, spaces and punctuation are skipped; for "123 مرحبا" the
    // first Arabic letter gives RightToLeft.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    // A text with no strong character, such as an empty text or digits only, takes the widget's
    // own direction.
    return fallback;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // Plain text only: this class draws the raw string itself, so markup would never be rendered.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setMaximumLines(int lines)
{
    // Any value below 1 is clamped to one line.
    m_maxLines = std::max(1, lines);
    forgetMeasures();
    QSizePolicy policy = sizePolicy();
    // Height-for-width is turned on only when wrapping, because only then does the height depend
    // on the width.
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setMinimumPixelSize(int pixels)
{
    m_minimumPixelSize = std::max(0, pixels);
    forgetMeasures();
    update();
}

QFont ElidedLabel::fittedFont(int width) const
{
    QFont fitted = font();
    // Shrinking applies only to a single line with a positive minimum and a font sized in pixels;
    // a point-sized font reports pixelSize -1 and is kept.
    if (m_maxLines != 1 || m_minimumPixelSize <= 0 || fitted.pixelSize() <= 0)
        return fitted;
    QString content = text().trimmed();
    content.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Steps down one pixel at a time: a 20px font with minimum 14 tries 19, 18 and so on until the
    // text fits or 14 is reached, and lay may still elide it there.
    while (fitted.pixelSize() > m_minimumPixelSize && QFontMetrics(fitted).horizontalAdvance(content) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

ElidedLabel::Shown ElidedLabel::shownAt(int width) const
{
    // QLabel::setText is not virtual: a changed text is noticed here.
    if (text() != m_measuredText) {
        // The cache is keyed only by width, so a different text invalidates every entry.
        m_measures.clear();
        m_measuredText = text();
    }
    const auto found = m_measures.constFind(width);
    if (found != m_measures.cend())
        return *found;
    if (m_measures.size() >= 8) // a label resized step by step keeps only its latest widths
        m_measures.clear();
    // Counted only when a layout is really done, which is what measureCount reports.
    ++m_measureCount;
    return *m_measures.insert(width, lay(width));
}

void ElidedLabel::forgetMeasures()
{
    m_measures.clear();
}

ElidedLabel::Shown ElidedLabel::lay(int width) const
{
    Shown shown;
    shown.font = fittedFont(width);
    QString content = text().trimmed();
    // An empty or whitespace-only text, or no width, gives no lines and no elision; paintEvent
    // then draws nothing.
    if (content.isEmpty() || width <= 0)
        return shown;
    const QFontMetrics metrics(shown.font);
    if (m_maxLines == 1) {
        content.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString cut = metrics.elidedText(content, Qt::ElideRight, width);
        shown.lines << cut;
        shown.elided = cut != content;
        return shown;
    }
    // Newlines become Unicode line separators, so QTextLayout forces a break there.
    content.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // fittedFont changes the font only for a single line, so on this path font() equals
    // shown.font.
    QTextLayout layout(content, font());
    QTextOption option;
    // A word wider than the line is broken anywhere instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(readingDirection(content, layoutDirection()));
    layout.setTextOption(option);
    layout.beginLayout();
    while (shown.lines.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With two lines allowed, the second line that does not reach the content's end takes all
        // the remaining text, elided to the width.
        if (shown.lines.size() == m_maxLines - 1 && line.textStart() + line.textLength() < content.size()) {
            // The last line allowed takes the rest of the content, cut to the width.
            QString rest = content.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            shown.lines << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
            shown.elided = true;
            break;
        }
        // Separators and surrounding spaces are removed, so a wrapped line neither starts nor ends
        // with a blank.
        shown.lines << content.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return shown;
}

int ElidedLabel::textWidth() const
{
    // margin() is QLabel's extra inset, applied on every side inside contentsRect.
    return contentsRect().width() - 2 * margin();
}

bool ElidedLabel::isElided() const
{
    return shownAt(textWidth()).elided;
}

QStringList ElidedLabel::shownLines() const
{
    return shownAt(textWidth()).lines;
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extraWidth = margins.left() + margins.right() + 2 * margin();
    QString single = text();
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Rounded up: a text given its rounded width would lose its last letters to the ellipsis by a fraction of a pixel.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(single))) + extraWidth;
    if (m_maxLines == 1)
        return { width, QLabel::minimumSizeHint().height() };
    // The preferred size puts the whole text on one line, and the height is the height at that
    // width.
    return { width, heightForWidth(width) };
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extraWidth = margins.left() + margins.right() + 2 * margin();
    const int extraHeight = margins.top() + margins.bottom() + 2 * margin();
    // Room for a letter and the ellipsis; the height of one line.
    const int width = std::min(fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")) + extraWidth,
        sizeHint().width());
    return { width, fontMetrics().height() + extraHeight };
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right() - 2 * margin();
    // At least one line's height even for an empty text, so the label does not collapse.
    const int lines = std::max<int>(1, int(shownAt(inner).lines.size()));
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    // Calls QFrame's paint rather than QLabel's, so only the frame is drawn and QLabel's text is
    // not.
    QFrame::paintEvent(event);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Shown shown = shownAt(area.width());
    followTooltip(shown.elided);
    if (shown.lines.isEmpty())
        return;

    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setFont(shown.font);
    const QFontMetrics metrics = painter.fontMetrics();
    // A single line uses height; wrapped lines use lineSpacing, the same step heightForWidth
    // measures with.
    const int lineHeight = m_maxLines == 1 ? metrics.height() : metrics.lineSpacing();
    const int blockHeight = int(shown.lines.size()) * lineHeight;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int y = area.top();
    if (align & Qt::AlignVCenter)
        y += (area.height() - blockHeight) / 2;
    else if (align & Qt::AlignBottom)
        y += area.height() - blockHeight;
    for (const QString &line : shown.lines) {
        // Placed by the layout's alignment, laid out in the text's own direction.
        QTextOption option(Qt::Alignment(align & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute | Qt::AlignVCenter);
        // The direction comes from the whole text, not the line, so every line reads the same way.
        option.setTextDirection(readingDirection(text(), layoutDirection()));
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), line, option);
        y += lineHeight;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The tooltip follows a new size without waiting for the next paint.
    followTooltip(isElided());
}

void ElidedLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LanguageChange:
        // Each of these can change the font or the text's layout, so every cached layout is
        // dropped.
        forgetMeasures();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void ElidedLabel::followTooltip(bool elided)
{
    // The whole text as tooltip while it is cut; a tooltip the owner set stays untouched.
    if (elided && (toolTip().isEmpty() || m_ownTooltip)) {
        if (toolTip() != text())
            setToolTip(text());
        // Marks the tooltip as set by this label, so it is cleared again once the text fits.
        m_ownTooltip = true;
    } else if (!elided && m_ownTooltip) {
        setToolTip(QString());
        m_ownTooltip = false;
    }
}

} // namespace moxil
