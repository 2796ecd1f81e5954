// Provider lookups from layers that sit on the top-level window, above the root that provides: they continue
// at the widget that opened them.

#include "core/di/provider.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace moxil;

namespace {

struct Holder {
    int value = 0;
};

// The window structure of the program: a top-level window holding the root, which provides; a page inside.
struct WindowStructure {
    WindowStructure()
    {
        root = new QWidget(&window);
        page = new QWidget(root);
        field = new QWidget(page);
        provide(root, &holder);
    }
    Holder holder;
    QWidget window;
    QWidget *root = nullptr;
    QWidget *page = nullptr;
    QWidget *field = nullptr;
};

TEST(ProviderLookup, LayersOnTheWindowFindWhatTheirOpenerFinds)
{
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *opener)> open; // the content of a layer opened from `opener`
    };
    const Case cases[] = {
        { "overlay dialog",
            [](QWidget *opener) {
                auto *overlay = new ModalOverlay(opener, ModalOverlay::Placement::Centered);
                overlay->setContent(new QLabel(QStringLiteral("card")));
                return overlay->content();
            } },
        { "window-level dialog",
            [](QWidget *opener) {
                auto *dialog = new QDialog(opener->window());
                setLookupOpener(dialog, opener);
                return static_cast<QWidget *>(new QLabel(QStringLiteral("text"), dialog));
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowStructure w;
        QWidget *content = c.open(w.field);
        ASSERT_FALSE(w.root->isAncestorOf(content));
        EXPECT_EQ(lookup<Holder>(content), &w.holder);
        // A layer opened from inside that layer goes back the same way.
        QWidget *nested = c.open(content);
        EXPECT_EQ(lookup<Holder>(nested), &w.holder);
    }
}

TEST(ProviderLookup, WithoutAnOpenerALayerOnTheWindowFindsNothing)
{
    WindowStructure w;
    auto *dialog = new QDialog(&w.window);
    auto *content = new QLabel(QStringLiteral("text"), dialog);
    EXPECT_EQ(lookup<Holder>(content), nullptr);

    // An opener that is gone leaves the plain parent walk.
    setLookupOpener(dialog, w.field);
    EXPECT_EQ(lookup<Holder>(content), &w.holder);
    delete w.page;
    EXPECT_EQ(lookup<Holder>(content), nullptr);
}

TEST(ProviderLookup, AnOpenerInsideTheLayerDoesNotMakeTheWalkCircle)
{
    WindowStructure w;
    auto *layer = new QWidget(w.root);
    auto *inner = new QWidget(layer);
    setLookupOpener(layer, inner);
    EXPECT_EQ(lookup<Holder>(inner), &w.holder);
}

} // namespace
