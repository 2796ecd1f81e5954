// The interface font stays the interface font under a right-to-left language: the theme names a real family
// even when the platform gives a generic alias, and Arabic or Hebrew letters fall back glyph by glyph to the
// family's own script companion while the Latin text around them keeps the interface font.

#include "core/theme/app_theme.h"
#include "core/theme/interface_font.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QScopeGuard>
#include <QStyle>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace moxil {
namespace {

// The family of each glyph run when `text` is laid out in `font`, in visual order.
QStringList runFamilies(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families;
}

TEST(InterfaceFontTest, ScriptsFallBackPerGlyphToTheFamilysCompanions)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *family : { "Noto Sans", "Noto Sans Arabic", "Noto Sans Hebrew" }) {
        if (!installed.contains(QLatin1String(family)))
            GTEST_SKIP() << family << " is not installed";
    }
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const test::SavedAppLook savedLook; // other tests run with the platform's look

    // A generic alias from the platform resolves by the system language; the theme names a real family.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif")));
    EXPECT_EQ(interfaceFontFamily(), QStringLiteral("Noto Sans"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(*app, false);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans"));
    const QStringList substitutes = QFont::substitutes(QStringLiteral("Noto Sans"));
    EXPECT_EQ(substitutes.value(0).compare(QStringLiteral("NotoColorEmoji"), Qt::CaseInsensitive), 0)
        << substitutes.join(u',').toStdString();
    EXPECT_TRUE(substitutes.contains(QStringLiteral("Noto Sans Arabic"), Qt::CaseInsensitive))
        << substitutes.join(u',').toStdString();

    // A size no other test uses, so no font engine cached before the substitution answers.
    QFont font = QApplication::font();
    font.setPixelSize(37);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans"));
    struct Case {
        QFontDatabase::WritingSystem system;
        const char *family;
    };
    for (const Case &c : { Case { QFontDatabase::Latin, "Noto Sans" },
             Case { QFontDatabase::Arabic, "Noto Sans Arabic" }, Case { QFontDatabase::Hebrew, "Noto Sans Hebrew" } })
        EXPECT_EQ(QRawFont::fromFont(font, c.system).familyName(), QLatin1String(c.family)) << c.system;

    // A mixed line: the Arabic word in the Arabic companion, the Latin name in the interface font.
    const QStringList families = runFamilies(QStringLiteral("مرحبا Moxil"), font);
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans Arabic"))) << families.join(u',').toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans"))) << families.join(u',').toStdString();
    EXPECT_FALSE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(u',').toStdString();
}

} // namespace
} // namespace moxil
