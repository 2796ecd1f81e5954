/*
 * Draws Material Icons glyphs as icons and pixmaps. iconFamily resolves the font family once per
 * process, and paintGlyph draws one ligature name in that family into a square, or draws nothing
 * when no family was found. MaterialIconEngine keeps the name, colour, role and flow, and repaints
 * through paintGlyph on every request, choosing its colour at drawing time. materialPixmap paints
 * once, with its colour fixed at the call.
 */
#include "core/theme/material_icons.h"

#include "core/theme/app_theme.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace moxil {

namespace {

// Debian's fonts-material-design-icons-iconfont; the woff variants beside it are not loadable by Qt.
constexpr auto fontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The family name registered from the font file, or empty when it could not be loaded. Registered once per
// process.
const QString &iconFamily()
{
    // A function-local static, so the lambda runs on first use only and a load failure is warned
    // about once; a family the database already knows is used without registering the file.
    static const QString family = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Material Icons")))
            return QStringLiteral("Material Icons");
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile));
        if (id < 0) {
            qWarning().noquote() << "materialIcon: cannot load" << fontFile;
            return QString();
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

void paintGlyph(QPainter &painter, const QRect &rect, const QString &name, const QColor &color)
{
    const QString &family = iconFamily();
    if (family.isEmpty())
        return;
    QFont font(family);
    // The pixel size equals the rect's height, so the glyph fills the square it is centred in.
    font.setPixelSize(rect.height());
    font.setStyleStrategy(QFont::NoFontMerging); // a missing ligature must not fall back to letters
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
}

QColor effectiveColor(const QColor &color)
{
    if (color.isValid())
        return color;
    return QGuiApplication::palette().color(QPalette::WindowText);
}

// Draws the glyph afresh for every size and device pixel ratio, so icons stay sharp on any screen. The
// disabled mode greys the colour. With a role the colour is the current theme's, read at each drawing.
class MaterialIconEngine final : public QIconEngine {
public:
    MaterialIconEngine(QString name, QColor color, int size, ThemeRole role = nullptr, IconFlow flow = IconFlow::Fixed)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_size(size)
        , m_role(role)
        , m_flow(flow)
    {
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return { QSize(m_size, m_size) }; }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // With a role, the member pointer is read from the theme current at this drawing;
        // otherwise an invalid colour falls back to the palette's text colour, also read now.
        // Disabled keeps 38% of the alpha, so opaque 1.0 becomes 0.38.
        QColor c = m_role ? AppTheme::current().*m_role : effectiveColor(m_color);
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        // A rect that is not square gets the largest centred square: 40×24 gives side 24 at x
        // offset 8.
        const int side = qMin(rect.width(), rect.height());
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        // Translating by 2x+w and then scaling x by -1 maps the square onto itself: with x 8 and
        // width 24, x 8 lands on 32 and x 32 on 8.
        if (m_flow == IconFlow::Mirrored && QGuiApplication::layoutDirection() == Qt::RightToLeft) {
            // Mirrored about the square's upright centre line.
            painter->translate(2 * square.x() + square.width(), 0);
            painter->scale(-1, 1);
        }
        paintGlyph(*painter, square, m_name, c);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap holds size × scale device pixels and is then tagged with the ratio, so 24×24
        // at 2.0 paints 48×48 and still measures 24×24; the painter's scope ends before the ratio
        // is set.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QIconEngine *clone() const override { return new MaterialIconEngine(m_name, m_color, m_size, m_role, m_flow); }
    QString key() const override { return QStringLiteral("MaterialIconEngine"); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    QColor m_color;
    int m_size;
    ThemeRole m_role;
    IconFlow m_flow;
};

} // namespace

QIcon materialIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(new MaterialIconEngine(name, color, qMax(1, size)));
}

QIcon materialIcon(const QString &name, ThemeRole role, int size, IconFlow flow)
{
    return QIcon(new MaterialIconEngine(name, QColor(), qMax(1, size), role, flow));
}

QIcon backArrowIcon(ThemeRole role, int size)
{
    return QIcon(new MaterialIconEngine(QStringLiteral("arrow_back"), QColor(), qMax(1, size), role, IconFlow::Mirrored));
}

QPixmap materialPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Rounded to whole device pixels, so 24 at ratio 1.5 gives 36; the colour is resolved once
    // here, and this pixmap is never mirrored.
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintGlyph(p, QRect(0, 0, side, side), name, effectiveColor(color));
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace moxil
