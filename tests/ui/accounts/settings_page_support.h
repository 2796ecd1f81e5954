#pragma once

// Small helpers for the settings pages' tests: a window around one list page, the transient bar's text and
// colour, and the texts of a widget's labels in order.

#include "presentation/widgets/transient_bar.h"
#include "ui/accounts/accounts_fixture.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace moxil::test {

// A window with one `Page` that loads a list (isLoading()), made anew by openPage().
template<typename Page> class ListPageTest : public AccountsTest {
protected:
    void TearDown() override
    {
        host.reset();
        AccountsTest::TearDown();
    }

    // A new window with a new page, shown until its first load has ended.
    void openPage(int height)
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new Page(host.get());
        layout->addWidget(page);
        host->resize(600, height);
        host->show();
        ASSERT_TRUE(eventually([&] { return !page->isLoading(); }));
    }

    // True when the widget `name` in the page is shown.
    bool shows(const char *name) const
    {
        auto *widget = page->template findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(page);
    }

    std::unique_ptr<QWidget> host;
    Page *page = nullptr;
};

// The text of the bar shown in the window of `context`, empty without one.
inline QString barText(QWidget *context)
{
    QWidget *bar = currentTransientBar(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("transientBarText")) : nullptr;
    return label ? label->text() : QString();
}

enum class BarColour { None, Green, Red, Plain };

// The bar's background, read from its drawing beside the text.
inline BarColour barColour(QWidget *context)
{
    QWidget *bar = currentTransientBar(context);
    if (!bar)
        return BarColour::None;
    const QImage image = bar->grab().toImage();
    const QColor c = image.pixelColor(int(8 * image.devicePixelRatio()), image.height() / 2);
    if (c.green() > 0x90 && c.red() < 0x60)
        return BarColour::Green;
    if (c.red() > 0xC0 && c.green() < 0x60)
        return BarColour::Red;
    return BarColour::Plain;
}

// The non-empty texts of the labels below `widget`, in the order they were made.
inline QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace moxil::test
