// The bottom navigation's labels in the smallest window (360 px), in every catalogue language, each tab selected
// in turn: a label uses its button's width. A label too wide for one line in the bar's size is set one size
// smaller, or on two lines at its word breaks; it is cut with "…" only when none of these fits, and what is
// drawn stays inside its button.

#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/navigation_bars.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace moxil {
namespace {

constexpr int kSmallestWindow = 360;
// The bar's label size and the one size smaller that a label may take.
constexpr int kLabelSize = 12;
constexpr int kSmallerSize = 11;

// Whether `text` can be set whole in `width` at the smaller size: on one line, or on two split at a space.
bool fitsWhole(const QString &text, QFont font, int width)
{
    font.setPixelSize(kSmallerSize);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return true;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype split = 1; split < words.size(); ++split) {
        if (metrics.horizontalAdvance(words.mid(0, split).join(QLatin1Char(' '))) <= width
            && metrics.horizontalAdvance(words.mid(split).join(QLatin1Char(' '))) <= width)
            return true;
    }
    return false;
}

class NavigationLabels : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override { AppTheme::apply(*qApp, false); }
    void TearDown() override { AppLocalizations::load(QStringLiteral("en")); }
};

TEST_P(NavigationLabels, UseTheirButtonsWidthBeforeAnEllipsis)
{
    const QString language = GetParam();
    AppLocalizations::load(language);
    for (int selected = 0; selected < 4; ++selected) {
        SCOPED_TRACE(selected);
        BottomNavBar bar(selected);
        bar.setLayoutDirection(LocaleService::layoutDirection(language));
        bar.resize(kSmallestWindow, bar.height());
        bar.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(bar.width(), kSmallestWindow);
        for (int index = 0; index < bar.count(); ++index) {
            const NavigationBarItem *item = bar.item(index);
            const QString text = item->text();
            SCOPED_TRACE(text.toStdString());
            ASSERT_FALSE(text.isEmpty());
            const NavigationBarItem::Label label = item->shownLabel();
            ASSERT_FALSE(label.lines.isEmpty());
            EXPECT_LE(label.lines.size(), 2);
            EXPECT_GE(label.font.pixelSize(), kSmallerSize);
            EXPECT_LE(label.font.pixelSize(), kLabelSize);
            // Drawn inside the button, each line within the label's width.
            EXPECT_TRUE(item->rect().contains(label.rect))
                << label.rect.top() << "+" << label.rect.height() << " in " << item->height();
            const QFontMetrics metrics(label.font);
            for (const QString &line : label.lines)
                EXPECT_LE(metrics.horizontalAdvance(line), label.rect.width()) << line.toStdString();
            // Whole whenever the button's width allows it.
            const bool whole = fitsWhole(text, label.font, label.rect.width());
            EXPECT_EQ(label.elided, !whole);
            if (whole)
                EXPECT_EQ(label.lines.join(QLatin1Char(' ')), text);
            else
                EXPECT_TRUE(label.lines.last().endsWith(QChar(0x2026)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NavigationLabels,
    ::testing::ValuesIn(LocaleService::supportedLanguageCodes().begin(), LocaleService::supportedLanguageCodes().end()),
    [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

} // namespace
} // namespace moxil
