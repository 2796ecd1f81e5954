#include "core/theme/app_theme.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

#include <gtest/gtest.h>

namespace moxil {
namespace {

double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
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
    EXPECT_EQ(light.fontFamilies.value(1), QStringLiteral("NotoColorEmoji"));
}

TEST(AppThemeTest, SchemesFollowTheSeedBlue)
{
    const QColor seed = QColor::fromRgb(AppTheme::seedColor);
    for (const ColorScheme *scheme : { &AppTheme::lightScheme(), &AppTheme::darkScheme() }) {
        SCOPED_TRACE(scheme->dark ? "dark" : "light");
        // The primary colour keeps the seed's hue (blue), within a few degrees.
        EXPECT_NEAR(scheme->primary.hslHue(), seed.hslHue(), 12);
        // Every content colour is readable on its background.
        EXPECT_GE(contrast(scheme->primary, scheme->onPrimary), 4.5);
        EXPECT_GE(contrast(scheme->surface, scheme->onSurface), 7.0);
        EXPECT_GE(contrast(scheme->primaryContainer, scheme->onPrimaryContainer), 7.0);
        EXPECT_GE(contrast(scheme->error, scheme->onError), 4.5);
        EXPECT_GE(contrast(scheme->surface, scheme->onSurfaceVariant), 4.5);
        EXPECT_GT(scheme->error.red(), scheme->error.blue());
    }
    EXPECT_LT(AppTheme::lightScheme().primary.lightnessF(), AppTheme::darkScheme().primary.lightnessF());
    // Computed once: the same object each time.
    EXPECT_EQ(&AppTheme::lightScheme(), &AppTheme::lightScheme());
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
        EXPECT_EQ(&AppTheme::current(), &scheme);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark ? scheme.background : QColor(Qt::white));
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), scheme.primary);
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), scheme.onSurface);
        EXPECT_EQ(app->styleSheet(), AppTheme::styleSheet(scheme));
        EXPECT_TRUE(app->styleSheet().contains(scheme.primary.name(), Qt::CaseInsensitive));
        EXPECT_FALSE(app->styleSheet().contains(QLatin1Char('@'))) << "every role placeholder is filled";
        const QStringList families = (dark ? AppTheme::dark() : AppTheme::light()).fontFamilies;
        EXPECT_TRUE(
            QFont::substitutes(families.first()).contains(QStringLiteral("NotoColorEmoji"), Qt::CaseInsensitive))
            << families.first().toStdString();

        // A filled button shows the primary colour; an outlined one does not.
        QWidget host;
        auto *filled = new QPushButton(QStringLiteral("Go"), &host);
        auto *outlined = new QPushButton(QStringLiteral("Go"), &host);
        outlined->setProperty("variant", "outlined");
        filled->setGeometry(0, 0, 120, 40);
        outlined->setGeometry(0, 50, 120, 40);
        host.resize(200, 100);
        host.show();
        const QImage filledImage = filled->grab().toImage();
        const QImage outlinedImage = outlined->grab().toImage();
        EXPECT_EQ(QColor(filledImage.pixel(60, 8)), scheme.primary);
        EXPECT_NE(QColor(outlinedImage.pixel(60, 8)), scheme.primary);
    }
}

TEST(AppThemeTest, EnvironmentForcesTheSystemChoice)
{
    const QByteArray saved = qgetenv("MOXIL_THEME");
    qputenv("MOXIL_THEME", "dark");
    EXPECT_TRUE(AppTheme::systemPrefersDark());
    qputenv("MOXIL_THEME", "LIGHT");
    EXPECT_FALSE(AppTheme::systemPrefersDark());
    // Unset: the platform's palette decides (the offscreen platform's is light).
    qunsetenv("MOXIL_THEME");
    EXPECT_FALSE(AppTheme::systemPrefersDark());
    if (!saved.isNull())
        qputenv("MOXIL_THEME", saved);
}

} // namespace
} // namespace moxil
