// A page pushed over its opener in a window without the right-hand panel: it covers the window, gives its
// result to the opener once, and gives nothing to an opener that goes away first (whose QPointers are not yet
// cleared while it is being destroyed).

#include "presentation/pages/point/pushed_page.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {
namespace {

TEST(PushedPageTest, TheResultReachesALiveOpenerOnceAndAGoneOpenerNever)
{
    QWidget window;
    window.resize(400, 300);
    auto *opener = new QWidget(&window);
    window.show();

    QVariantList results;
    auto *page = new QLabel(QStringLiteral("pushed"));
    pushPointPage(opener, page, [&](const QVariant &result) { results << result; });
    EXPECT_TRUE(isCoveringPointPage(page));
    closePointPage(page, QStringLiteral("picked"));
    closePointPage(page, QStringLiteral("again"));
    EXPECT_EQ(results, QVariantList { QStringLiteral("picked") }) << "the result is handed over once";

    results.clear();
    pushPointPage(
        opener, new QLabel(QStringLiteral("pushed again")), [&](const QVariant &result) { results << result; });
    delete opener;
    EXPECT_TRUE(results.isEmpty()) << "the opener went away first";
}

} // namespace
} // namespace moxil::test
