#include "presentation/navigation/focus_landing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

namespace moxil {

namespace {

constexpr const char *landingProperty = "moxilLanding";
constexpr const char *noLandingProperty = "moxilNoLanding";
constexpr const char *modalLayerProperty = "moxilModalLayer";

bool reachable(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

bool takesTyping(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

bool excluded(const QWidget *widget, const QWidget *page)
{
    for (const QWidget *w = widget; w && w != page; w = w->parentWidget()) {
        if (w->property(noLandingProperty).toBool())
            return true;
    }
    // A scrolling page body is a stop of the Tab key but no control.
    return qobject_cast<const QScrollArea *>(widget) != nullptr;
}

// The bar at the top of a page (its title, back step and page actions) comes after the page's body.
bool inAppBar(const QWidget *widget, const QWidget *page)
{
    for (const QWidget *w = widget; w && w != page; w = w->parentWidget()) {
        if (w->objectName().endsWith(QLatin1String("AppBar")))
            return true;
    }
    return false;
}

// The widgets inside `page` in Tab order.
QList<QWidget *> tabOrder(const QWidget *page)
{
    QList<QWidget *> result;
    QWidget *start = const_cast<QWidget *>(page);
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w))
            result.append(w);
        if (result.size() > 10000)
            break;
    }
    return result;
}

// Counts the user's key presses and clicks, so that a landing that waits for a page's content knows when the
// user has taken the focus in hand meanwhile.
class UserInput : public QObject {
public:
    static quint64 count()
    {
        static UserInput *watch = [] {
            auto *input = new UserInput(qApp);
            qApp->installEventFilter(input);
            return input;
        }();
        return watch->m_count;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            ++m_count;
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    quint64 m_count = 0;
};

// A landing or a return of the focus that waits for the page's content, kept on the page: the page says when
// content came (contentReady) and the focus moves then, unless the user has pressed a key or clicked meanwhile
// or the focus has left the page (the page rebuilding its bar may move it inside).
class FocusWait : public QObject {
public:
    FocusWait(QWidget *page, FocusMemory opener)
        : QObject(page)
        , opener(std::move(opener))
        , input(UserInput::count())
    {
        setObjectName(name());
    }

    static FocusWait *of(const QWidget *page)
    {
        QObject *wait = page ? page->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly) : nullptr;
        return static_cast<FocusWait *>(wait);
    }
    static void end(const QWidget *page) { delete of(page); }
    static void begin(QWidget *page, const FocusMemory &opener)
    {
        end(page);
        new FocusWait(page, opener);
    }

    // Nobody has taken the focus since the landing: no key or click, and it is still in the page (or nowhere,
    // having gone with a control the page built anew).
    bool untouched(const QWidget *page) const
    {
        const QWidget *focus = page->window()->focusWidget();
        return UserInput::count() == input && (!focus || focus == page || page->isAncestorOf(focus));
    }

    static QString name() { return QStringLiteral("moxilFocusWait"); }

    const FocusMemory opener; // empty for a landing
    const quint64 input;
};

void landNow(QWidget *page)
{
    if (!page || !page->isVisible() || modalLayerOpen(page))
        return;
    QWidget *control = landingControl(page);
    QWidget *target = control ? control : page; // with nothing to work yet, the page: Tab goes on into it
    if (QApplication::focusWidget() != target)
        target->setFocus(Qt::OtherFocusReason);
    // A page that loads builds its marked control with its content: the focus moves there when the page says
    // the content came.
    if (control && control->property(landingProperty).toBool())
        FocusWait::end(page);
    else
        FocusWait::begin(page, {});
}

// A marked control that comes on screen is the page saying its content is ready.
class LandingShown : public QObject {
public:
    static LandingShown *instance()
    {
        static LandingShown *watch = new LandingShown(qApp);
        return watch;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            contentReady(static_cast<QWidget *>(watched));
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void setLandingControl(QWidget *control)
{
    if (!control)
        return;
    control->setProperty(landingProperty, true);
    control->installEventFilter(LandingShown::instance());
}

void markNoLanding(QWidget *control)
{
    if (control)
        control->setProperty(noLandingProperty, true);
}

QWidget *landingControl(const QWidget *page)
{
    if (!page)
        return nullptr;
    const QList<QWidget *> order = tabOrder(page);
    for (QWidget *w : order) {
        if (w->property(landingProperty).toBool() && reachable(w))
            return w;
    }
    // Else, in Tab order: a field of the body, a control of the body, a field of the bar, a control of the bar.
    QWidget *best = nullptr;
    int bestRank = 4;
    for (QWidget *w : order) {
        if (!reachable(w) || excluded(w, page))
            continue;
        const int rank = (inAppBar(w, page) ? 2 : 0) + (takesTyping(w) ? 0 : 1);
        if (rank < bestRank) {
            best = w;
            bestRank = rank;
        }
    }
    return best;
}

void landFocus(QWidget *page)
{
    if (!page)
        return;
    QTimer::singleShot(0, page, [page] { landNow(page); });
}

bool makeKeyedRowCurrent(QAbstractItemView *list, const QVariant &rowKey)
{
    if (!list || !rowKey.isValid() || !list->model() || !list->selectionModel())
        return false;
    const QAbstractItemModel *model = list->model();
    const QModelIndex first = model->index(0, 0, list->rootIndex());
    const QModelIndexList found = model->match(first, kRowKeyRole, rowKey, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::NoUpdate);
    return true;
}

FocusMemory rememberFocus(const QWidget *page)
{
    FocusMemory memory;
    QWidget *focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus))
        return memory;
    memory.widget = focus;
    for (const QWidget *w = focus; w && w != page; w = w->parentWidget())
        memory.path.prepend(w->objectName());
    if (const auto *list = qobject_cast<const QAbstractItemView *>(focus))
        memory.rowKey = list->currentIndex().data(kRowKeyRole);
    return memory;
}

namespace {

bool showing(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

// The widget under `page` whose object names on the way down match `path`.
QWidget *findByPath(QWidget *page, const QStringList &path)
{
    if (path.isEmpty() || path.last().isEmpty())
        return nullptr;
    const auto candidates = page->findChildren<QWidget *>(path.last());
    for (QWidget *candidate : candidates) {
        QStringList names;
        for (const QWidget *w = candidate; w && w != page; w = w->parentWidget())
            names.prepend(w->objectName());
        if (names == path && showing(candidate))
            return candidate;
    }
    return nullptr;
}

// Back to the remembered control; a page built anew may show it only once its content has come, so until then
// the focus waits on the page's first useful control, until the page says its content came.
void returnNow(const FocusMemory &opener, QWidget *page)
{
    if (!page || !page->isVisible() || modalLayerOpen(page))
        return;
    QWidget *target = opener.widget.data();
    if (!showing(target) || target->window() != page->window())
        target = findByPath(page, opener.path);
    if (target) {
        FocusWait::end(page);
        makeKeyedRowCurrent(qobject_cast<QAbstractItemView *>(target), opener.rowKey);
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (opener.path.isEmpty()) {
        landNow(page);
        return;
    }
    QWidget *waiting = landingControl(page);
    (waiting ? waiting : page)->setFocus(Qt::OtherFocusReason);
    FocusWait::begin(page, opener);
}

} // namespace

void returnFocus(const FocusMemory &opener, QWidget *page)
{
    if (!page)
        return;
    QPointer<QWidget> guard(page);
    QTimer::singleShot(0, page, [opener, guard] { returnNow(opener, guard); });
}

void keepFocusAcross(QWidget *from, QWidget *to, const std::function<void()> &change)
{
    const FocusMemory held = rememberFocus(from);
    change();
    if (held.isEmpty() || !to)
        return;
    // After the current event: controls put into a layout that shows come on screen only then.
    QPointer<QWidget> guard(to);
    QTimer::singleShot(0, to, [held, guard] {
        if (!guard || !guard->isVisible() || modalLayerOpen(guard))
            return;
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus == held.widget && guard->isAncestorOf(focus))
            return; // the control outlived the change
        QWidget *target = findByPath(guard, held.path);
        if (!target)
            target = landingControl(guard);
        if (!target || target == focus)
            return;
        makeKeyedRowCurrent(qobject_cast<QAbstractItemView *>(target), held.rowKey);
        target->setFocus(Qt::OtherFocusReason);
    });
}

void contentReady(QWidget *widget)
{
    QWidget *page = widget;
    while (page && !FocusWait::of(page))
        page = page->parentWidget();
    if (!page)
        return;
    // After the current event, when the content's widgets are shown and laid out.
    QPointer<QWidget> guard(page);
    QTimer::singleShot(0, page, [guard] {
        const FocusWait *wait = guard ? FocusWait::of(guard) : nullptr;
        if (!wait)
            return;
        if (!wait->untouched(guard)) {
            FocusWait::end(guard);
            return;
        }
        const FocusMemory opener = wait->opener;
        if (opener.isEmpty())
            landNow(guard);
        else
            returnNow(opener, guard);
    });
}

bool modalLayerOpen(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return false;
    const auto children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children) {
        if (child->property(modalLayerProperty).toBool() && child->isVisible())
            return true;
    }
    return false;
}

void markModalLayer(QWidget *layer)
{
    if (layer)
        layer->setProperty(modalLayerProperty, true);
}

} // namespace moxil
