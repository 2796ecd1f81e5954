// The bottom navigation of the running application in the smallest window (360x560), in every catalogue
// language, not only the three the other sweeps walk: each label is shown whole, in its language.

#include "core/locale/locale_service.h"
#include "presentation/shell/navigation_bars.h"
#include "ui/layout/navigation_label_check.h"
#include "ui/sweep/sweep_app.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace moxil::test {
namespace {

TEST(SweepBottomLabels, EveryLabelIsShownWholeInEveryLanguage)
{
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const QStringList languages = LocaleService::supportedLanguageCodes();
    ASSERT_EQ(languages.size(), 25);
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        SweepLook look;
        look.language = language;
        QString error;
        ASSERT_TRUE(app.open(QStringLiteral("/chats"), look, error)) << error.toStdString();
        const auto *bar = app.window().findChild<BottomNavBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        ASSERT_EQ(bar->count(), 4);
        for (int index = 0; index < bar->count(); ++index) {
            const NavigationBarItem *item = bar->item(index);
            EXPECT_EQ(item->layoutDirection(), LocaleService::layoutDirection(language));
            for (const QString &fault : navigationLabelFaults(*item))
                ADD_FAILURE() << fault.toStdString();
        }
    }
}

} // namespace
} // namespace moxil::test
