// The wide layout's way to a direct chat: an entry of the create sheet that opens the start of a direct chat
// in the right-hand panel; the narrow sheet keeps its two entries (the chats list has its own button there).

#include "presentation/shell/create_sheet.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/direct/start_direct_chat_page.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace moxil {

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<MainLayout> showLayout(int width)
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("tabPage"));
    auto layout = std::make_unique<MainLayout>(page, 0, nullptr);
    layout->resize(width, 700);
    layout->show();
    settle();
    return layout;
}

QAbstractButton *entry(MainLayout *layout, const char *name)
{
    const auto overlays = ModalOverlay::openOverlays(layout);
    return overlays.size() == 1 ? overlays.first()->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
}

} // namespace

TEST(CreateSheetDirectEntry, TheWideSheetOpensTheStartOfADirectChatInThePanel)
{
    AppLocalizations::load(QStringLiteral("en"));
    auto layout = showLayout(1100);
    showCreateBottomSheet(layout->child());
    QAbstractButton *direct = entry(layout.get(), "newDirectMessageEntry");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->text(), AppLocalizations::of().newDirectMessage());
    QTest::mouseClick(direct, Qt::LeftButton);
    settle();
    ASSERT_NE(layout->rightPanel(), nullptr);
    EXPECT_NE(qobject_cast<StartDirectChatPage *>(layout->rightPanel()->topPage()), nullptr);
    layout.reset();
    settle();
    RightPanelController::instance()->clearSelection();
}

TEST(CreateSheetDirectEntry, TheNarrowSheetHasNoSuchEntry)
{
    AppLocalizations::load(QStringLiteral("en"));
    auto layout = showLayout(600);
    showCreateBottomSheet(layout->child());
    EXPECT_NE(entry(layout.get(), "createChatEntry"), nullptr);
    EXPECT_EQ(entry(layout.get(), "newDirectMessageEntry"), nullptr);
    layout.reset();
    settle();
}

} // namespace moxil
