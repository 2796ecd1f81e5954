#include "presentation/pages/point/pushed_page.h"

#include "core/di/provider.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/point/point_page_bar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace moxil {

namespace {

// Covers the opener's window with one page until it is closed; follows the window's size.
class PageCover final : public QWidget {
public:
    PageCover(QWidget *opener, QWidget *page, std::function<void(const QVariant &)> onResult)
        : QWidget(opener->window())
        , m_opener(opener)
        , m_onResult(std::move(onResult))
    {
        setObjectName(QStringLiteral("pointPageCover"));
        markWindowPage(this);
        setAttribute(Qt::WA_StyledBackground);
        setAutoFillBackground(true);
        setLookupOpener(this, opener);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window()->installEventFilter(this);
        // The opener's route going away (a back step of the router) takes the cover with it. The opener is
        // half destroyed by now but its QPointers are not cleared yet: forget it, so no result reaches it.
        connect(opener, &QObject::destroyed, this, [this] {
            m_opener = nullptr;
            finish({});
        });
        setGeometry(window()->rect());
        show();
        raise();
        page->setFocus(Qt::OtherFocusReason);
    }

    void finish(const QVariant &result)
    {
        if (m_done)
            return;
        m_done = true;
        if (window())
            window()->removeEventFilter(this);
        hide();
        auto callback = std::move(m_onResult);
        const bool openerAlive = !m_opener.isNull();
        deleteLater();
        if (callback && openerAlive)
            callback(result);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window() && event->type() == QEvent::Resize)
            setGeometry(window()->rect());
        return QWidget::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
            || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
        if (back) {
            event->accept();
            finish({});
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QPointer<QWidget> m_opener;
    std::function<void(const QVariant &)> m_onResult;
    bool m_done = false;
};

PageCover *coverOf(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *cover = dynamic_cast<PageCover *>(w))
            return cover;
    }
    return nullptr;
}

} // namespace

void pushPointPage(QWidget *opener, QWidget *page, std::function<void(const QVariant &)> onResult)
{
    if (!opener || !page)
        return;
    // On the panel when the opener is a page there; anywhere else over the whole window.
    if (!pushOverPanelPage(opener, page, onResult))
        new PageCover(opener, page, std::move(onResult));
}

void closePointPage(QWidget *widget, const QVariant &result)
{
    if (PageCover *cover = coverOf(widget))
        cover->finish(result);
    else
        closePage(widget, result);
}

void showPointPageBackStep(QWidget *page, PointPageBar *bar)
{
    if (coverOf(bar)) {
        bar->setBack([page] { closePointPage(page); });
        return;
    }
    // On the panel the bar shows the panel's back step beside the title; as a route, the router's.
    QPointer<PointPageBar> guard(bar);
    if (!drawPanelBackStep(bar, [guard](bool shown) {
            if (guard)
                guard->setBack(shown ? std::function<void()>([guard] { takePanelBackStep(guard); }) : nullptr);
        }))
        bar->setBack([page] { closePage(page); });
}

bool isCoveringPointPage(const QWidget *widget)
{
    return coverOf(widget) != nullptr;
}

} // namespace moxil
