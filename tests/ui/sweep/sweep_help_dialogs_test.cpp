// The two help dialogs of the running application, opened from their pages in the smallest window (360x560) in
// English, German and Arabic: every section shows its whole text, and the list scrolls for what does not fit.

#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/dialogs/help_section_check.h"
#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_routes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace moxil::test {
namespace {

struct HelpCase {
    const char *routeId; // of sweepRoutes()
    const char *button;
};

TEST(SweepHelpDialogs, EverySectionShowsItsWholeTextInTheSmallestWindow)
{
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const QList<SweepRoute> routes = sweepRoutes();
    for (const HelpCase &help :
        { HelpCase { "chat_owner", "chatHelpButton" }, HelpCase { "points_list", "pointsListHelp" } }) {
        const auto route = std::find_if(routes.begin(), routes.end(),
            [&](const SweepRoute &r) { return r.id == QLatin1String(help.routeId); });
        ASSERT_NE(route, routes.end()) << help.routeId;
        for (const char *language : { "en", "de", "ar" }) {
            SCOPED_TRACE(std::string(help.routeId) + " in " + language);
            SweepLook look;
            look.language = QString::fromLatin1(language);
            QString error;
            ASSERT_TRUE(app.open(*route, look, error)) << error.toStdString();
            QAbstractButton *button = nullptr; // the page's own, not one of a bar it has hidden
            for (QAbstractButton *candidate : app.window().findChildren<QAbstractButton *>(QLatin1String(help.button)))
                button = candidate->isVisible() ? candidate : button;
            ASSERT_NE(button, nullptr) << "no visible " << help.button;
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            const QList<ModalOverlay *> open = ModalOverlay::openOverlays(&app.window());
            ASSERT_EQ(open.size(), 1);
            const QWidget *card = open.first()->findChild<QWidget *>(QStringLiteral("helpDialog"));
            ASSERT_NE(card, nullptr);
            for (const QString &fault : helpSectionFaults(*card))
                ADD_FAILURE() << fault.toStdString();
        }
    }
}

} // namespace
} // namespace moxil::test
