// The bottom navigation's labels in the smallest window (360 px), in every catalogue language, each tab selected
// in turn: every label is shown whole. A label too wide for one line in the bar's size is set smaller, one size
// at a time down to a legible floor, on one line or on two: at a space, at a soft hyphen the translation marks
// (drawn as a hyphen) or, in a script written without spaces, between two characters. What is drawn stays
// inside its button.

#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/navigation_bars.h"
#include "ui/layout/navigation_label_check.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace moxil {
namespace {

constexpr int kSmallestWindow = 360;

class NavigationLabels : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override { AppTheme::apply(*qApp, false); }
    void TearDown() override { AppLocalizations::load(QStringLiteral("en")); }
};

TEST_P(NavigationLabels, AreShownWhole)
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
            for (const QString &fault : test::navigationLabelFaults(*item))
                ADD_FAILURE() << fault.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NavigationLabels,
    ::testing::ValuesIn(LocaleService::supportedLanguageCodes().begin(), LocaleService::supportedLanguageCodes().end()),
    [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

} // namespace
} // namespace moxil
