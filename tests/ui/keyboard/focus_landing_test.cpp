// The focus lands on a page's first useful control when the page takes the window (a route gone to, pushed
// or popped, a page of the right-hand panel), and goes back to the opener's control when the page closes.

#include "presentation/navigation/right_panel_stack.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/route.h"
#include "presentation/widgets/progress_indicator.h"
#include "support/wait.h"
#include "ui/keyboard/keyboard_test_window.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>

#include <memory>

namespace moxil {
namespace {

using test::KeyboardTestWindow;

// A page: an app bar with a button, then the body's controls in order.
QWidget *page(const QString &name, const QStringList &body, QWidget *parent = nullptr)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    auto *layout = new QVBoxLayout(widget);
    auto *bar = new QWidget(widget);
    bar->setObjectName(name + QStringLiteral("AppBar"));
    auto *barLayout = new QHBoxLayout(bar);
    auto *barButton = new QToolButton(bar);
    barButton->setObjectName(name + QStringLiteral("BarButton"));
    barButton->setFocusPolicy(Qt::StrongFocus);
    barLayout->addWidget(barButton);
    layout->addWidget(bar);
    for (const QString &control : body) {
        QWidget *w = nullptr;
        if (control.endsWith(QLatin1String("Field")))
            w = new QLineEdit(widget);
        else if (control.endsWith(QLatin1String("Button")))
            w = new QPushButton(control, widget);
        else
            w = new QLabel(control, widget);
        w->setObjectName(control);
        if (control.startsWith(QLatin1String("landing")))
            setLandingControl(w);
        layout->addWidget(w);
    }
    layout->addStretch();
    return widget;
}

QList<Route> testRoutes()
{
    const auto route = [](const QString &path, QStringList body) {
        Route r;
        r.path = path;
        r.page = [path, body](const RouteMatch &, QWidget *parent) { return page(path.mid(1), body, parent); };
        return r;
    };
    return {
        // The marked control wins over an earlier field.
        route(QStringLiteral("/list"), { QStringLiteral("openerButton"), QStringLiteral("filterField"), QStringLiteral("landingSearchField") }),
        // A field of the body comes before a button that is earlier in Tab order.
        route(QStringLiteral("/form"), { QStringLiteral("helpButton"), QStringLiteral("nameField") }),
        // No field: the first control of the body, not the bar's.
        route(QStringLiteral("/info"), { QStringLiteral("membersButton") }),
        // Nothing yet: the page itself, so Tab goes on into it.
        route(QStringLiteral("/loading"), { QStringLiteral("text") }),
    };
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

TEST(FocusLandingTest, RoutesLandOnTheirFirstUsefulControlAndPopsGiveTheFocusBack)
{
    KeyboardTestWindow w(false);
    AppRouter router(testRoutes());
    w.layout->addWidget(router.rootNavigator(), 1);
    router.go(QStringLiteral("/list"));
    ASSERT_TRUE(w.show());

    router.go(QStringLiteral("/list?again=1")); // a new page for the same route
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("landingSearchField"); })) << qPrintable(focusName());

    auto *opener = router.topPage()->findChild<QPushButton *>(QStringLiteral("openerButton"));
    ASSERT_NE(opener, nullptr);
    opener->setFocus(Qt::TabFocusReason);

    router.push(QStringLiteral("/form"));
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("nameField"); })) << qPrintable(focusName());
    router.push(QStringLiteral("/info"));
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("membersButton"); })) << qPrintable(focusName());

    router.pop();
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("nameField"); })) << qPrintable(focusName());
    router.pop();
    ASSERT_TRUE(test::eventually([opener] { return opener->hasFocus(); })) << qPrintable(focusName());

    router.go(QStringLiteral("/loading"));
    ASSERT_TRUE(test::eventually([&router] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == router.topPage() || router.topPage()->isAncestorOf(focus));
    })) << qPrintable(focusName());
    // Tab goes on from there into the page, not nowhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(QApplication::focusWidget() != nullptr);
}

// A list page built anew gives the focus back to its list, on the row the user left, wherever that row is now.
TEST(FocusLandingTest, ABackStepToAReplacedPageGivesTheFocusBackToTheRowThatOpenedTheNext)
{
    KeyboardTestWindow w(false);
    auto order = std::make_shared<QStringList>(
        QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    QList<Route> routes = testRoutes();
    Route rows;
    rows.path = QStringLiteral("/rows");
    rows.page = [order](const RouteMatch &, QWidget *parent) -> QWidget * {
        QWidget *widget = page(QStringLiteral("rows"), { QStringLiteral("landingSearchField") }, parent);
        auto *list = new QListView(widget);
        list->setObjectName(QStringLiteral("rowsList"));
        auto *model = new QStandardItemModel(list);
        for (const QString &key : *order) {
            auto *item = new QStandardItem(key);
            item->setData(key, kRowKeyRole);
            model->appendRow(item);
        }
        list->setModel(model);
        widget->layout()->addWidget(list);
        return widget;
    };
    routes << rows;
    AppRouter router(routes);
    w.layout->addWidget(router.rootNavigator(), 1);
    router.go(QStringLiteral("/rows"));
    ASSERT_TRUE(w.show());

    auto *list = router.topPage()->findChild<QListView *>(QStringLiteral("rowsList"));
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(1, 0));
    ASSERT_EQ(list->currentIndex().data().toString(), QStringLiteral("b"));

    // The next page replaces the list's page; meanwhile the row moves to the end.
    router.go(QStringLiteral("/form"));
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("nameField"); })) << qPrintable(focusName());
    *order = QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b") };

    router.goBack();
    ASSERT_EQ(router.location(), QStringLiteral("/rows"));
    auto *rebuilt = router.topPage()->findChild<QListView *>(QStringLiteral("rowsList"));
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_TRUE(test::eventually([rebuilt] { return rebuilt->hasFocus(); })) << qPrintable(focusName());
    EXPECT_EQ(rebuilt->currentIndex().row(), 2);
    EXPECT_EQ(rebuilt->currentIndex().data().toString(), QStringLiteral("b"));
}

TEST(FocusLandingTest, PanelPagesLandAndGiveTheFocusBackButTheFirstPageTakesNothing)
{
    KeyboardTestWindow w(false);
    ASSERT_TRUE(w.show());
    // The panel's first page comes with the layout: the focus stays where the user has it.
    auto *stack = new RightPanelStack(page(QStringLiteral("chat"), { QStringLiteral("infoButton"), QStringLiteral("landingComposerField") }));
    w.layout->addWidget(stack, 1);
    // Focus landing runs after the current event: what it would have done is done after the queue has run.
    ASSERT_TRUE(test::drainQueued());
    EXPECT_TRUE(w.start->hasFocus()) << qPrintable(focusName());

    auto *info = stack->findChild<QPushButton *>(QStringLiteral("infoButton"));
    info->setFocus(Qt::TabFocusReason);
    QWidget *second = page(QStringLiteral("details"), { QStringLiteral("renameField") });
    stack->push(second);
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("renameField"); })) << qPrintable(focusName());
    ASSERT_TRUE(stack->closePage(second));
    ASSERT_TRUE(test::eventually([info] { return info->hasFocus(); })) << qPrintable(focusName());

    stack->replaceAll(page(QStringLiteral("other"), { QStringLiteral("otherButton"), QStringLiteral("landingOtherField") }));
    ASSERT_TRUE(test::eventually([] { return focusName() == QLatin1String("landingOtherField"); })) << qPrintable(focusName());
}

// A page that loads keeps the focus where it put it until the page says its content came (contentReady, its
// spinner going away, or its marked control coming on screen); then the focus lands on what came, unless the
// user pressed a key or the focus went elsewhere meanwhile. Content that comes without a word takes no focus,
// and a focus moved away is never taken back; a focus that went with its control (the page built it anew) is.
TEST(FocusLandingTest, APageThatLoadsSaysWhenItIsReadyAndTheFocusLandsThen)
{
    KeyboardTestWindow w(false);
    AppRouter router(testRoutes());
    w.layout->addWidget(router.rootNavigator(), 1);
    ASSERT_TRUE(w.show());
    // Before the content, the focus waits on what the page has (its bar's button).
    const auto waitInThePage = [&router] {
        return test::eventually([&router] {
            QWidget *focus = QApplication::focusWidget();
            return focus && router.topPage()->isAncestorOf(focus);
        });
    };
    enum Word { Nothing, Call, SpinnerGoes, MarkedShown };
    struct Case {
        const char *name;
        Word word; // how the page says its content came
        enum { Stays, UserKey, MovedAway, Gone } meanwhile; // before the content comes
        bool lands; // the focus moves to the content
    };
    const Case cases[] = {
        { "the page calls contentReady", Call, Case::Stays, true },
        { "its spinner goes away", SpinnerGoes, Case::Stays, true },
        { "its marked control comes on screen", MarkedShown, Case::Stays, true },
        { "content comes without a word", Nothing, Case::Stays, false },
        { "the page says it after a key", Call, Case::UserKey, false },
        { "the page says it after the focus went elsewhere", Call, Case::MovedAway, false },
        { "the page says it after the control with the focus went", Call, Case::Gone, true },
    };
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        router.go(QStringLiteral("/loading?step=%1").arg(++step)); // a new page each time
        QWidget *shown = router.topPage();
        auto *spinner = new ProgressIndicator(shown);
        shown->layout()->addWidget(spinner);
        ASSERT_TRUE(waitInThePage()) << qPrintable(focusName());
        QWidget *waiting = QApplication::focusWidget();
        ASSERT_TRUE(test::drainQueued());
        ASSERT_EQ(QApplication::focusWidget(), waiting) << "nothing moves the focus while the page loads";
        if (c.meanwhile == Case::UserKey)
            QTest::keyClick(waiting, Qt::Key_Shift);
        if (c.meanwhile == Case::MovedAway) {
            w.start->setFocus(Qt::OtherFocusReason); // the program, not the user, takes the focus
            waiting = w.start;
        }
        if (c.meanwhile == Case::Gone) {
            ASSERT_NE(waiting, shown);
            delete waiting; // built anew by the page: the focus is nowhere
            waiting = nullptr;
        }

        const bool marked = c.word == MarkedShown;
        QWidget *content = marked ? static_cast<QWidget *>(new QLineEdit) : new QPushButton(QStringLiteral("Members"));
        content->setObjectName(QStringLiteral("contentControl"));
        if (marked)
            setLandingControl(content);
        shown->layout()->addWidget(content);
        content->show();
        if (c.word == SpinnerGoes)
            spinner->hide();
        if (c.word == Call)
            contentReady(content);
        if (c.lands) {
            EXPECT_TRUE(test::eventually([content] { return content->hasFocus(); })) << qPrintable(focusName());
        } else {
            // Whatever a landing would do later has been done by then.
            ASSERT_TRUE(test::passTimers(250));
            EXPECT_EQ(QApplication::focusWidget(), waiting) << qPrintable(focusName());
        }
    }
}

// A live switch that builds part of a page anew (rows in the new theme or language), or shows one navigation bar
// in place of the other, leaves the focus on the namesake of the control that had it, or on the first useful
// control there when it has none; a focus outside that part stays where it is.
TEST(FocusLandingTest, ALiveSwitchLeavesTheFocusOnTheSameControlOfWhatWasBuiltAnew)
{
    KeyboardTestWindow w(false);
    auto *first = new QWidget;
    first->setObjectName(QStringLiteral("firstArea"));
    new QVBoxLayout(first);
    auto *second = new QWidget;
    second->setObjectName(QStringLiteral("secondArea"));
    new QVBoxLayout(second);
    w.layout->addWidget(first);
    w.layout->addWidget(second);
    second->hide();
    ASSERT_TRUE(w.show());
    // Rows named as given, each with one button, built anew in `area`.
    const auto fill = [](QWidget *area, const QStringList &rows) {
        qDeleteAll(area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        for (const QString &name : rows) {
            auto *row = new QWidget(area);
            row->setObjectName(name);
            auto *button = new QPushButton(name, row);
            button->setObjectName(QStringLiteral("rowButton"));
            (new QHBoxLayout(row))->addWidget(button);
            area->layout()->addWidget(row);
        }
    };
    struct Case {
        const char *name;
        QStringList before; // the rows before the switch, in the first area
        const char *focused; // the row whose button has the focus; empty: the start field has it
        bool otherArea; // the second area shows in place of the first
        QStringList after; // the rows after the switch, in the area that shows
        const char *lands; // the row whose button has the focus after; empty: the start field
    };
    const QStringList three { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") };
    const Case cases[] = {
        { "rows built anew", three, "two", false, three, "two" },
        { "the focused row is gone", three, "two", false, { QStringLiteral("three") }, "three" },
        { "the other bar shows", three, "two", true, three, "two" },
        { "the other bar has no such item", three, "two", true, { QStringLiteral("one") }, "one" },
        { "the focus outside", three, "", false, three, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        second->hide();
        first->show();
        fill(first, c.before);
        ASSERT_TRUE(test::drainQueued());
        QWidget *held = w.start;
        if (*c.focused)
            held = first->findChild<QWidget *>(QLatin1String(c.focused))->findChild<QPushButton *>();
        held->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::eventually([held] { return held->hasFocus(); }));
        QPointer<QWidget> old(held);

        QWidget *shown = c.otherArea ? second : first;
        keepFocusAcross(first, shown, [&] {
            fill(shown, c.after);
            if (c.otherArea) {
                second->show();
                first->hide();
            }
        });
        ASSERT_TRUE(test::drainQueued());
        if (!*c.lands) {
            EXPECT_EQ(QApplication::focusWidget(), w.start) << qPrintable(focusName());
            continue;
        }
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), QStringLiteral("rowButton"));
        ASSERT_NE(focus->parentWidget(), nullptr);
        EXPECT_EQ(focus->parentWidget()->objectName(), QLatin1String(c.lands));
        EXPECT_EQ(focus->parentWidget()->parentWidget(), shown);
        EXPECT_TRUE(!old || old != focus) << "a control built anew";
    }
}

} // namespace
} // namespace moxil
