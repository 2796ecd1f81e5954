// A theme switch while a widget is on screen gives the same picture as building the widget in that theme:
// the parts that take colours from the theme when built (style sheets, icons in a role's colour) take them
// again after the switch. Each case is built in one theme, switched, grabbed, and compared pixel for pixel
// with the same widget built in the other theme from the start.

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "presentation/pages/chat/chat_app_bar.h"
#include "presentation/pages/chat/chat_bottom_bar.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/direct_empty_state.h"
#include "presentation/pages/chat/emoji_palette.h"
#include "presentation/pages/chat/pinned_banner.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/invite/invite_page.h"
#include "presentation/widgets/color_picker_widget.h"
#include "presentation/widgets/themed_icon_label.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace moxil {
namespace {

struct LiveThemeCase {
    const char *name;
    std::function<QWidget *()> build;
    QSize size;
};

void PrintTo(const LiveThemeCase &c, std::ostream *os)
{
    *os << c.name;
}

Message pinnedMessage()
{
    Message message;
    message.id = QStringLiteral("7");
    message.chatId = QStringLiteral("42");
    message.senderId = 2;
    message.content = QStringLiteral("Meet at the harbour at noon");
    return message;
}

ChatActions banned()
{
    ChatActions actions;
    actions.role = QStringLiteral("banned");
    actions.isBanned = true;
    actions.canJoin = false;
    actions.banReason = QStringLiteral("Spam");
    actions.banExpires = QStringLiteral("2027-01-01");
    return actions;
}

ChatActions readOnly()
{
    ChatActions actions;
    actions.role = QStringLiteral("viewer");
    actions.canJoin = false;
    return actions;
}

const LiveThemeCase kCases[] = {
    { "ChatAppBar",
        [] {
            auto *bar = new ChatAppBar;
            bar->setChat(QStringLiteral("Harbour"), QString(), QStringLiteral("#3366FF"), 4, false);
            return bar;
        },
        { 420, 56 } },
    { "ChatComposerReplying",
        [] {
            auto *composer = new ChatComposer;
            composer->setReplyTo(pinnedMessage());
            return composer;
        },
        { 420, 140 } },
    { "ChatComposerWithPalette",
        [] {
            auto *composer = new ChatComposer;
            composer->setPaletteShown(true);
            return composer;
        },
        { 420, 320 } },
    { "PinnedBanner",
        [] {
            auto *banner = new PinnedBanner;
            banner->setPinned({ pinnedMessage(), pinnedMessage() }, 0);
            return banner;
        },
        { 420, 44 } },
    { "BannedBar",
        [] {
            auto *bar = new ChatBottomBar;
            bar->setActions(banned());
            return bar;
        },
        { 420, 120 } },
    { "ReadOnlyBar",
        [] {
            auto *bar = new ChatBottomBar;
            bar->setActions(readOnly());
            return bar;
        },
        { 420, 60 } },
    { "JoinBar",
        [] {
            auto *bar = new ChatBottomBar;
            bar->setActions(ChatActions::guest());
            return bar;
        },
        { 420, 64 } },
    { "EmojiPalette", [] { return new EmojiPalette(220, 22); }, { 420, 220 } },
    { "DirectEmptyState",
        [] { return new DirectEmptyState(QStringLiteral("Sofia"), QStringLiteral("sofia"), QStringLiteral("Sofia")); },
        { 420, 500 } },
    { "InvitePage", [] { return new InvitePage(QStringLiteral("11"), QStringLiteral("Old Town")); }, { 420, 860 } },
    { "PointsTabEmpty", [] { return new PointsTab; }, { 420, 300 } },
    { "ColorPickerSelected",
        [] {
            return new ColorPickerWidget(
                { QStringLiteral("#E53935"), QStringLiteral("#1E88E5"), QStringLiteral("#43A047") },
                QStringLiteral("#1E88E5"));
        },
        { 200, 60 } },
    { "ThemedIconLabel",
        [] { return themedIconLabel(QStringLiteral("lock"), &ColorScheme::onSurfaceVariant, 24, nullptr); },
        { 24, 24 } },
};

class LiveThemeSwitch : public ::testing::TestWithParam<LiveThemeCase> {
protected:
    // A focused field's caret stays drawn: blinking, it would be on in one picture and off in the other when a
    // switch takes longer than half a blink (the dark switch restyles everything), as on a loaded machine.
    void SetUp() override
    {
        m_flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override { QApplication::setCursorFlashTime(m_flashTime); }

    // The widget built in `startDark`, shown, switched to `showDark` when that differs, and grabbed.
    static QImage shot(const LiveThemeCase &c, bool startDark, bool showDark)
    {
        AppTheme::apply(*qApp, startDark);
        std::unique_ptr<QWidget> widget(c.build());
        widget->resize(c.size);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        if (showDark != startDark)
            AppTheme::apply(*qApp, showDark);
        QCoreApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    static int differingPixels(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }

    test::SavedAppLook look;

private:
    int m_flashTime = 0;
};

TEST_P(LiveThemeSwitch, ASwitchRendersAsAFreshStartInThatTheme)
{
    const LiveThemeCase &c = GetParam();
    const QImage freshLight = shot(c, false, false);
    const QImage freshDark = shot(c, true, true);
    // The two themes differ on this widget, so an unchanged picture cannot pass.
    ASSERT_GT(differingPixels(freshLight, freshDark), 0);

    EXPECT_EQ(differingPixels(shot(c, false, true), freshDark), 0) << "light switched to dark";
    EXPECT_EQ(differingPixels(shot(c, true, false), freshLight), 0) << "dark switched to light";
}

INSTANTIATE_TEST_SUITE_P(Widgets, LiveThemeSwitch, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<LiveThemeCase> &info) { return std::string(info.param.name); });

TEST(ThemeChangesTest, KeepThemedRunsNowAndAfterEachApplyWhileTheWidgetLives)
{
    test::SavedAppLook look;
    int runs = 0;
    bool lastDark = true;
    auto widget = std::make_unique<QWidget>();
    keepThemed(widget.get(), [&] {
        ++runs;
        lastDark = AppTheme::isDark();
    });
    EXPECT_EQ(runs, 1);
    AppTheme::apply(*qApp, true);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(lastDark);
    AppTheme::apply(*qApp, false);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(lastDark);
    widget.reset();
    AppTheme::apply(*qApp, true);
    EXPECT_EQ(runs, 3);
}

TEST(ThemeChangesTest, BackArrowPointsTheOtherWayRightToLeft)
{
    test::SavedAppLook look;
    AppTheme::apply(*qApp, false);
    const QIcon back = backArrowIcon();
    const auto image = [&] { return back.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32); };
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    const QImage leftToRight = image();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QImage rightToLeft = image();
    ASSERT_FALSE(leftToRight.isNull());
    // The arrow's head carries more ink than its tail: it sits on the side the arrow points to.
    const auto inkLeftOfCentre = [](const QImage &arrow) {
        int balance = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                balance += (x < arrow.width() / 2 ? 1 : x >= (arrow.width() + 1) / 2 ? -1 : 0) * qAlpha(arrow.pixel(x, y));
        return balance;
    };
    EXPECT_GT(inkLeftOfCentre(leftToRight), 0);
    EXPECT_LT(inkLeftOfCentre(rightToLeft), 0);
}

} // namespace
} // namespace moxil
