/*
 * Checks the light and dark themes built by AppTheme: their colour roles, including how close they
 * stay to reference Material values and how readable each content colour is on its background;
 * what applying a theme does to the application palette, style sheet and font substitutes; and how
 * buttons, fields, check boxes, radio buttons and labels then look. The GUI tests grab or render
 * real widgets and read pixels from the images. The contrast, strongestContrast, pixelsNear and
 * inkSpan helpers turn those pixels into numbers the tests compare. Each test that applies a theme
 * first creates a test::SavedAppLook.
 */
#include "core/theme/app_theme.h"
#include "core/theme/emoji_font_loader.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace moxil {
namespace {

// WCAG contrast ratio of two colours, from their relative luminances, so the result is always
// between 1 and 21. Black on white: luminances 0 and 1 give (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        // sRGB channel linearisation: values up to 0.04045 lie on the straight segment and are
        // divided by 12.92; larger ones follow the 2.4 power curve.
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Putting the larger luminance on top makes the ratio independent of argument order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(AppThemeTest, LightIsWhiteAndDarkIsItsSchemeSurface)
{
    const ThemeData light = AppTheme::light();
    const ThemeData dark = AppTheme::dark();
    EXPECT_EQ(light.scheme.surface, QColor(Qt::white));
    EXPECT_EQ(light.scaffoldBackground, QColor(Qt::white));
    EXPECT_EQ(light.appBarBackground, QColor(Qt::white));
    EXPECT_FALSE(light.scheme.dark);
    EXPECT_TRUE(dark.scheme.dark);
    EXPECT_NE(dark.scheme.surface, QColor(Qt::white));
    EXPECT_LT(dark.scheme.surface.lightnessF(), 0.2);
    EXPECT_EQ(dark.appBarBackground, dark.scheme.surface);
    EXPECT_EQ(light.appBarForeground, light.scheme.onSurface);
    // The emoji family must be the second entry of the theme's font list. QStringList::value gives
    // an empty string if the list is shorter, so the check fails instead of crashing.
    EXPECT_EQ(light.fontFamilies.value(1), QLatin1String(EmojiFontLoader::familyName));
}

TEST(AppThemeTest, SchemesFollowTheSeedBlue)
{
    // The standard Material blue, as the design names it; not read from the theme.
    const QColor seed(0x21, 0x96, 0xF3);
    EXPECT_EQ(QColor::fromRgb(AppTheme::seedColor), seed);
    // The same checks run over both schemes through pointers to them. SCOPED_TRACE marks which
    // scheme a failure came from.
    for (const ColorScheme *scheme : { &AppTheme::lightScheme(), &AppTheme::darkScheme() }) {
        SCOPED_TRACE(scheme->dark ? "dark" : "light");
        // The primary colour keeps the seed's hue (blue), within a few degrees.
        EXPECT_NEAR(scheme->primary.hslHue(), seed.hslHue(), 12);
        // Every content colour is readable on its background.
        EXPECT_GE(contrast(scheme->primary, scheme->onPrimary), 4.5);
        // Surface text and container text are held to 7:1, the stricter WCAG level. The other
        // pairs need 4.5:1.
        EXPECT_GE(contrast(scheme->surface, scheme->onSurface), 7.0);
        EXPECT_GE(contrast(scheme->primaryContainer, scheme->onPrimaryContainer), 7.0);
        EXPECT_GE(contrast(scheme->error, scheme->onError), 4.5);
        EXPECT_GE(contrast(scheme->surface, scheme->onSurfaceVariant), 4.5);
        // A red-dominant error colour keeps it distinct from the blue primary.
        EXPECT_GT(scheme->error.red(), scheme->error.blue());
    }
    // The dark theme's primary must be the lighter one, so it stands out on a dark surface.
    EXPECT_LT(AppTheme::lightScheme().primary.lightnessF(), AppTheme::darkScheme().primary.lightnessF());

    // The Material 3 seed rule's roles for this seed (tone 40 and 100 of the primary palette in light, 80 and 20
    // in dark, containers 90/10 and 30/90), as Material's own theme tools give them. The tone curve here is a
    // close approximation of Material's colour space, so a channel may differ by a few steps; another seed or
    // tone lands tens of steps away.
    struct Role {
        const char *name;
        QColor actual;
        QColor expected;
    };
    const ColorScheme &light = AppTheme::lightScheme();
    const ColorScheme &dark = AppTheme::darkScheme();
    const Role roles[] = {
        { "light primary", light.primary, QColor(0x00, 0x61, 0xA4) },
        { "light onPrimary", light.onPrimary, QColor(0xFF, 0xFF, 0xFF) },
        { "light primaryContainer", light.primaryContainer, QColor(0xD1, 0xE4, 0xFF) },
        { "light onPrimaryContainer", light.onPrimaryContainer, QColor(0x00, 0x1D, 0x36) },
        { "dark primary", dark.primary, QColor(0x9E, 0xCA, 0xFF) },
        { "dark onPrimary", dark.onPrimary, QColor(0x00, 0x32, 0x58) },
        { "dark primaryContainer", dark.primaryContainer, QColor(0x00, 0x49, 0x7D) },
        { "dark onPrimaryContainer", dark.onPrimaryContainer, QColor(0xD1, 0xE4, 0xFF) },
    };
    for (const Role &role : roles) {
        SCOPED_TRACE(role.name);
        // Each channel may differ from the reference by up to 8 steps. A failure prints the actual
        // colour's hex name.
        EXPECT_NEAR(role.actual.red(), role.expected.red(), 8) << role.actual.name().toStdString();
        EXPECT_NEAR(role.actual.green(), role.expected.green(), 8) << role.actual.name().toStdString();
        EXPECT_NEAR(role.actual.blue(), role.expected.blue(), 8) << role.actual.name().toStdString();
    }
}

TEST(AppThemeTest, ApplySetsPaletteStyleAndSheet)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook; // other tests run with the platform's look
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*app, dark);
        const ColorScheme &scheme = dark ? AppTheme::darkScheme() : AppTheme::lightScheme();
        EXPECT_EQ(AppTheme::isDark(), dark);
        // The addresses are compared, so current() must return a reference to the very scheme
        // object that lightScheme() or darkScheme() returns, not an equal copy.
        EXPECT_EQ(&AppTheme::current(), &scheme);
        // In the light theme the window colour is plain white rather than the scheme's background
        // role.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark ? scheme.background : QColor(Qt::white));
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), scheme.primary);
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), scheme.onSurface);
        EXPECT_EQ(app->styleSheet(), AppTheme::styleSheet(scheme));
        EXPECT_TRUE(app->styleSheet().contains(scheme.primary.name(), Qt::CaseInsensitive));
        EXPECT_FALSE(app->styleSheet().contains(QLatin1Char('@'))) << "every role placeholder is filled";
        const QStringList families = (dark ? AppTheme::dark() : AppTheme::light()).fontFamilies;
        // The first font family must list the emoji family among its Qt substitutes, so glyphs
        // missing from that family fall back to the emoji font.
        EXPECT_TRUE(QFont::substitutes(families.first())
                        .contains(QLatin1String(EmojiFontLoader::familyName), Qt::CaseInsensitive))
            << families.first().toStdString();

        // A filled button shows the primary colour; an outlined one does not.
        QWidget host;
        // Both buttons are children of host and are deleted with it at the end of each loop pass.
        auto *filled = new QPushButton(QStringLiteral("Go"), &host);
        auto *outlined = new QPushButton(QStringLiteral("Go"), &host);
        outlined->setProperty("variant", "outlined");
        filled->setGeometry(0, 0, 120, 40);
        outlined->setGeometry(0, 50, 120, 40);
        host.resize(200, 100);
        host.show();
        const QImage filledImage = filled->grab().toImage();
        const QImage outlinedImage = outlined->grab().toImage();
        // The pixel is sampled at the button's horizontal centre, 8 px below its top edge, where
        // the fill shows and the centred "Go" text does not reach.
        EXPECT_EQ(QColor(filledImage.pixel(60, 8)), scheme.primary);
        EXPECT_NE(QColor(outlinedImage.pixel(60, 8)), scheme.primary);
    }
}

// A minimum in the application's style sheet replaces the one a widget's code set (Qt applies it when the
// widget is polished, and again at every theme switch), so 48-px buttons shrank to the sheet's height.
TEST(AppThemeTest, WidgetsKeepTheHeightTheirCodeAsksInBothThemes)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook;
    // The requested heights, 48 for buttons and 44 for the field, are compared exactly after every
    // theme switch.
    constexpr int kButton = 48;
    constexpr int kField = 44;
    // The theme is applied before the widgets exist, so they are first polished under a style
    // sheet.
    AppTheme::apply(*app, false);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // These widgets have no parent until addWidget hands them to the layout on host.
    auto *atLeast = new QPushButton(QStringLiteral("Save"));
    atLeast->setMinimumHeight(kButton);
    auto *fixed = new QPushButton(QStringLiteral("Create"));
    fixed->setFixedHeight(kButton);
    auto *outlined = new QPushButton(QStringLiteral("Cancel"));
    outlined->setProperty("variant", "outlined");
    outlined->setMinimumHeight(kButton);
    auto *field = new QLineEdit;
    field->setMinimumHeight(kField);
    for (QWidget *w : std::initializer_list<QWidget *>{ atLeast, fixed, outlined, field })
        layout->addWidget(w);
    // The stretch takes the 400-px host's spare height, so each widget keeps its own height
    // instead of sharing the leftover space.
    layout->addStretch();
    host.resize(300, 400);
    host.show();
    // Light, dark, then light again makes the widgets go through two re-polishes after their first
    // one.
    for (bool dark : { false, true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*app, dark);
        // Lets the style-change events posted by apply reach the widgets. activate() then makes
        // the layout assign new geometry at once.
        QCoreApplication::processEvents();
        host.layout()->activate();
        EXPECT_EQ(atLeast->height(), kButton);
        EXPECT_EQ(fixed->height(), kButton);
        EXPECT_EQ(outlined->height(), kButton);
        EXPECT_EQ(field->height(), kField);
    }
}

TEST(AppThemeTest, EnvironmentForcesTheSystemChoice)
{
    // qgetenv returns a null array when the variable is unset, so the value is restored at the end
    // only if it existed.
    const QByteArray saved = qgetenv("MOXIL_THEME");
    qputenv("MOXIL_THEME", "dark");
    EXPECT_TRUE(AppTheme::systemPrefersDark());
    // Upper-case LIGHT is accepted, so the value is matched without regard to case.
    qputenv("MOXIL_THEME", "LIGHT");
    EXPECT_FALSE(AppTheme::systemPrefersDark());
    // Unset: the platform's palette decides (the offscreen platform's is light).
    qunsetenv("MOXIL_THEME");
    EXPECT_FALSE(AppTheme::systemPrefersDark());
    if (!saved.isNull())
        qputenv("MOXIL_THEME", saved);
}

// The largest contrast between any pixel of `area` in `image` and `background`.
double strongestContrast(const QImage &image, const QRect &area, const QColor &background)
{
    // Starting at 1.0, the lowest possible ratio, means an area with no pixels yields 1.
    double strongest = 1.0;
    // QRect's bottom() and right() are inclusive, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
    }
    return strongest;
}

// Counts the pixels of `area` whose RGB lies close to `color`. Alpha is ignored.
int pixelsNear(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Manhattan distance under 24. For example, (33,150,243) against (30,150,240) gives 3
            // + 0 + 3 = 6, which counts.
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                    + std::abs(c.blue() - color.blue())
                < 24)
                ++count;
        }
    }
    return count;
}

TEST(AppThemeTest, CheckBoxesAndRadioButtonsStandOutInBothThemes)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook;
    for (bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*app, dark);
        const ColorScheme &scheme = AppTheme::current();
        // The page colour is read after apply, so it is the new theme's window colour.
        const QColor page = QApplication::palette().color(QPalette::Window);
        QWidget host;
        // Auto-fill paints the palette background behind the buttons, so the indicator is judged
        // against the real page colour.
        host.setAutoFillBackground(true);
        auto *box = new QCheckBox(QStringLiteral("Pin messages"), &host);
        auto *radio = new QRadioButton(QStringLiteral("7 days"), &host);
        box->move(10, 10);
        radio->move(10, 50);
        host.resize(240, 100);
        host.show();
        struct Indicator {
            QAbstractButton *button;
            QStyle::SubElement element;
        };
        for (const Indicator &indicator :
            { Indicator { box, QStyle::SE_CheckBoxIndicator }, Indicator { radio, QStyle::SE_RadioButtonIndicator } }) {
            SCOPED_TRACE(indicator.button->metaObject()->className());
            QStyleOptionButton option;
            option.initFrom(indicator.button);
            // The indicator rectangle is in button coordinates, which are the same as the
            // coordinates of the button's grabbed image.
            const QRect area = indicator.button->style()->subElementRect(indicator.element, &option, indicator.button);
            ASSERT_TRUE(area.isValid());

            indicator.button->setChecked(false);
            const QImage off = indicator.button->grab().toImage();
            // A non-text element needs at least 3:1 against its background to be seen.
            EXPECT_GE(strongestContrast(off, area, page), 3.0);
            // When unchecked, not a single pixel of the indicator may be near the primary colour.
            EXPECT_EQ(pixelsNear(off, area, scheme.primary), 0) << "an unselected indicator is not filled";

            indicator.button->setChecked(true);
            const QImage on = indicator.button->grab().toImage();
            // Six pixels is enough to show a fill while tolerating anti-aliased or thin marks.
            EXPECT_GE(pixelsNear(on, area, scheme.primary), 6) << "a selected indicator shows the primary colour";
            EXPECT_GE(strongestContrast(on, area, page), 3.0);
        }
    }
}

// Where a label's text starts and ends, in pixels from its left edge.
std::pair<int, int> inkSpan(QLabel &label)
{
    // Renders the label onto white and scans columns from left to right. A column has ink if any
    // of its pixels has gray below 160.
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                // first is set once, at the first inked column. last moves to every later inked
                // column. If there is no ink at all, both stay at -1. For example, ink from column
                // 3 to column 120 gives {3, 120}.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

TEST(AppThemeTest, LabelsLineUpWithTheLayoutWhateverScriptTheyHold)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook;
    AppTheme::apply(*app, false);

    // Which edge of the 400-px label the text must touch, or centre for equal margins.
    enum class Side { left, right, centre };
    struct Case {
        const char *name;
        QString text;
        Qt::LayoutDirection direction;
        std::optional<Qt::Alignment> alignment; // set in code before the label is shown
        Side side;
        bool wordWrap;
    };
    const QString latin = QStringLiteral("Linux \u00b7 v1.0.2");
    const QString arabic = QStringLiteral("\u0622\u062e\u0631 \u0646\u0634\u0627\u0637");
    // Alignment follows the layout direction and not the script: Latin text in a right-to-left
    // layout goes right, and Arabic text in a left-to-right layout goes left. Alignment set in
    // code overrides this.
    const Case cases[] = {
        { "Latin text in a right-to-left layout", latin, Qt::RightToLeft, std::nullopt, Side::right, false },
        { "Latin text in a left-to-right layout", latin, Qt::LeftToRight, std::nullopt, Side::left, false },
        { "Arabic text in a left-to-right layout", arabic, Qt::LeftToRight, std::nullopt, Side::left, false },
        { "Arabic text in a right-to-left layout", arabic, Qt::RightToLeft, std::nullopt, Side::right, false },
        { "word-wrapped Latin, right-to-left", latin, Qt::RightToLeft, std::nullopt, Side::right, true },
        { "centred in code", latin, Qt::RightToLeft, Qt::AlignCenter, Side::centre, false },
        { "absolute left in code", latin, Qt::RightToLeft, Qt::AlignLeft | Qt::AlignAbsolute, Side::left, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label(c.text);
        label.setWordWrap(c.wordWrap);
        label.setLayoutDirection(c.direction);
        if (c.alignment)
            label.setAlignment(*c.alignment);
        label.resize(400, 40);
        label.show();
        const auto [first, last] = inkSpan(label);
        // The test stops if the label drew no dark pixel, since the span checks would be
        // meaningless.
        ASSERT_GE(first, 0);
        switch (c.side) {
        case Side::left:
            // Left means the ink starts within 10 px of the left edge. Right means it ends within
            // 10 px of the 400-px right edge.
            EXPECT_LT(first, 10);
            break;
        case Side::right:
            EXPECT_GT(last, 390);
            break;
        case Side::centre:
            // Centred means the left and right margins agree within 4 px. For example, first 140
            // and last 260 give 400 - 260 = 140.
            EXPECT_NEAR(first, 400 - last, 4);
            break;
        }
    }

    // The language switches while the page is open: the labels follow the new direction.
    QLabel name(latin);
    name.resize(400, 40);
    name.setLayoutDirection(Qt::LeftToRight);
    name.show();
    EXPECT_LT(inkSpan(name).first, 10);
    name.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(inkSpan(name).second, 390);
    name.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); // chosen in code later: kept from now on
    // After alignment is set in code, changing the direction no longer moves the text, so it stays
    // centred.
    name.setLayoutDirection(Qt::LeftToRight);
    const auto [first, last] = inkSpan(name);
    EXPECT_NEAR(first, 400 - last, 4);
}

} // namespace
} // namespace moxil
