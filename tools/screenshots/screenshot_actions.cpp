/*
 * Reads the action lists of the screenshot tool and turns each action into a deferred event.
 * parseActions splits the text at unescaped semicolons and reads each verb and its fields into a
 * ShotAction; the first unusable part makes the whole list fail. describe() writes an action back
 * in the same verb syntax. prepareAction then resolves, against the current window, the widget,
 * point or map marker that the action aims at. It hands back a deliver function that sends the
 * click, press, key or typing later; every closure holds a QPointer, so a widget destroyed in
 * between receives nothing.
 */
#include "screenshot_actions.h"

#include "map/map_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace moxil::screenshots {

namespace {

// Splits at ";" that are not written "\;".
QStringList splitActions(const QString &text)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "\;" becomes a literal semicolon in the current part, while a backslash before anything
        // else is kept as written; for example "type:note:a\;b;click:ok" gives "type:note:a;b" and
        // "click:ok".
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() && text[i + 1] == QLatin1Char(';')) {
            current += QLatin1Char(';');
            ++i;
        } else if (text[i] == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += text[i];
        }
    }
    // The last part is always appended, so empty text or a trailing ";" yields an empty part,
    // which parseActions skips.
    parts << current;
    return parts;
}

bool readNumber(const QString &text, double &into)
{
    bool ok = false;
    // Surrounding spaces are ignored; into is overwritten even when the text is not a number.
    into = text.trimmed().toDouble(&ok);
    return ok;
}

// The windows an action may reach: visible top-level dialogs first (the newest modal on top), then the window.
QList<QWidget *> searchRoots(QWidget &window)
{
    QList<QWidget *> roots;
    // The active modal widget comes first, so a name or a point resolves in the dialog on top
    // before the window behind it.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &window)
        roots << modal;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Other visible dialogs follow in topLevelWidgets order. The window itself is always
        // appended last, so the list is never empty, which aim relies on when it takes first().
        if (top != &window && top->isVisible() && qobject_cast<QDialog *>(top) && !roots.contains(top))
            roots << top;
    }
    roots << &window;
    return roots;
}

QWidget *findVisible(QWidget &window, const QString &objectName)
{
    // Roots are searched in order and the first visible match wins, the root itself included;
    // hidden widgets with the same name are passed over.
    for (QWidget *root : searchRoots(window)) {
        if (root->objectName() == objectName && root->isVisible())
            return root;
        for (QWidget *child : root->findChildren<QWidget *>(objectName)) {
            if (child->isVisible())
                return child;
        }
    }
    return nullptr;
}

// The visible maps, the one on top (the last built) first.
QList<map::MapView *> visibleMaps(QWidget &window)
{
    QList<map::MapView *> maps;
    // prepend reverses the order in which findChildren returns the maps, so the last one found
    // comes first.
    for (map::MapView *view : window.findChildren<map::MapView *>()) {
        if (view->isVisible())
            maps.prepend(view);
    }
    return maps;
}

std::function<void()> clickAt(QWidget *widget, QPoint position)
{
    // QPointer lets the click be skipped when the widget is destroyed between preparation and
    // delivery.
    return [target = QPointer<QWidget>(widget), position] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, position);
    };
}

// A right-click as the window system delivers it: the button, then the context menu event, which Qt sends
// only for a real click (QTest's clicks go to the widget straight).
std::function<void()> rightClickAt(QWidget *widget, QPoint position)
{
    return [target = QPointer<QWidget>(widget), position] {
        if (!target)
            return;
        QTest::mouseClick(target, Qt::RightButton, {}, position);
        // The click itself may destroy the target, so it is checked again before the menu event is
        // built.
        if (!target)
            return;
        QContextMenuEvent menu(QContextMenuEvent::Mouse, position, target->mapToGlobal(position));
        QApplication::sendEvent(target, &menu);
    };
}

// Presses now and lets go after `holdMs`, while the shot settles.
std::function<void()> longPressAt(QWidget *widget, QPoint position, int holdMs)
{
    return [target = QPointer<QWidget>(widget), position, holdMs] {
        if (!target)
            return;
        QTest::mousePress(target, Qt::LeftButton, {}, position);
        // The single shot is tied to the target as its context, so the release is dropped with the
        // widget; the copied QPointer guards it as well.
        QTimer::singleShot(holdMs, target, [target, position] {
            if (target)
                QTest::mouseRelease(target, Qt::LeftButton, {}, position);
        });
    };
}

// The widget an action aims at and the position in it: by name (its centre) or at a window position.
bool aim(QWidget &window, const ShotAction &action, QWidget *&widget, QPoint &position, QString &error)
{
    if (!action.atPoint) {
        // A named action aims at the centre of the widget found by name.
        widget = findVisible(window, action.target);
        if (!widget) {
            error = QStringLiteral("no visible widget named ") + action.target;
            return false;
        }
        // A list takes its clicks on its viewport, as under a real mouse.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            widget = area->viewport();
        position = widget->rect().center();
        return true;
    }
    // A point action is measured in the first search root, which is the modal dialog when there is
    // one, otherwise a visible dialog or the window.
    QWidget *root = searchRoots(window).first();
    // For example, tap:350:400 with a 300-pixel-wide dialog on top is refused rather than passed
    // to the window behind it.
    if (!root->rect().contains(action.point)) {
        error = QStringLiteral("the point lies outside the window");
        return false;
    }
    // childAt gives the deepest visible child under the point; when there is none, the root takes
    // the click. The point is then mapped into the chosen widget's coordinates.
    widget = root->childAt(action.point);
    if (!widget)
        widget = root;
    position = widget->mapFrom(root, action.point);
    return true;
}

// "<x>:<y>" with both numbers at least 0.
bool readPoint(const QStringList &fields, QPoint &into)
{
    bool okX = false;
    bool okY = false;
    // With any count other than two fields, both flags stay false and into is left as it was.
    // Negative coordinates are refused as well.
    if (fields.size() == 2)
        into = QPoint(fields[0].trimmed().toInt(&okX), fields[1].trimmed().toInt(&okY));
    return okX && okY && into.x() >= 0 && into.y() >= 0;
}

} // namespace

std::optional<QKeyCombination> parseKey(const QString &name)
{
    // Spelled-out names QKeySequence does not know; it knows "PgUp", "PgDown", "-", "+" and "Space".
    static const QList<QPair<QString, QString>> spelled = {
        { QStringLiteral("PageUp"), QStringLiteral("PgUp") },
        { QStringLiteral("PageDown"), QStringLiteral("PgDown") },
        { QStringLiteral("Minus"), QStringLiteral("-") },
        { QStringLiteral("Plus"), QStringLiteral("+") },
    };
    QString text = name.trimmed();
    // The key is the last part; anything before it are modifiers ("Ctrl+Minus", but "Ctrl++" for plus).
    const qsizetype split = text.size() > 1 ? text.lastIndexOf(QLatin1Char('+'), text.size() - 2) : -1;
    QString key = text.mid(split + 1);
    // Names are matched without regard to case and replaced by QKeySequence's spelling, so
    // "ctrl+pagedown" becomes "ctrl+PgDown".
    for (const auto &[long_, short_] : spelled) {
        if (key.compare(long_, Qt::CaseInsensitive) == 0)
            key = short_;
    }
    text = text.left(split + 1) + key;
    const QKeySequence sequence = QKeySequence::fromString(text);
    // Exactly one key combination must come out; a sequence of several such as "A, B", or an
    // unknown key, is refused.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0)
        return std::nullopt;
    return sequence[0];
}

QString ShotAction::describe() const
{
    // Each kind is written in the verb syntax that parseActions reads; type leaves out its text,
    // and a key keeps it.
    switch (kind) {
    case Kind::click:
        return QStringLiteral("click:") + target;
    case Kind::tap:
        return QStringLiteral("tap:%1:%2").arg(point.x()).arg(point.y());
    case Kind::type:
        return QStringLiteral("type:") + target;
    case Kind::key:
        return QStringLiteral("key:%1:%2").arg(target, text);
    case Kind::marker:
        return QStringLiteral("marker:%1/%2").arg(target, text);
    case Kind::mapAt:
        return QStringLiteral("mapat:%1:%2").arg(latitude).arg(longitude);
    case Kind::wait:
        return QStringLiteral("wait:%1").arg(waitMs);
    case Kind::rightClick:
    case Kind::longPress: {
        const QString verb = kind == Kind::rightClick ? QStringLiteral("rightclick:") : QStringLiteral("longpress:");
        return atPoint ? verb + QStringLiteral("%1:%2").arg(point.x()).arg(point.y()) : verb + target;
    }
    }
    // Reached only for a value outside the enumeration.
    return {};
}

std::optional<QList<ShotAction>> parseActions(const QString &text, QString &error)
{
    QList<ShotAction> actions;
    for (const QString &part : splitActions(text)) {
        if (part.trimmed().isEmpty())
            continue;
        // Only the first colon ends the verb. A part with no colon has an empty rest, and fields
        // then holds one empty string.
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        const QString verb = part.left(colon).trimmed();
        const QString rest = colon < 0 ? QString() : part.mid(colon + 1);
        const QStringList fields = rest.split(QLatin1Char(':'));
        ShotAction action;
        bool ok = true;
        if (verb == QLatin1String("click")) {
            action.kind = ShotAction::Kind::click;
            action.target = rest.trimmed();
            ok = !action.target.isEmpty();
        } else if (verb == QLatin1String("tap")) {
            action.kind = ShotAction::Kind::tap;
            action.atPoint = true;
            // A tap needs exactly two integer fields, both zero or more.
            ok = readPoint(fields, action.point);
        } else if (verb == QLatin1String("rightclick") || verb == QLatin1String("longpress")) {
            const bool longPress = verb == QLatin1String("longpress");
            action.kind = longPress ? ShotAction::Kind::longPress : ShotAction::Kind::rightClick;
            // A long press carries its hold time in waitMs; longPressAt uses it, and the run's
            // time budget adds it as well.
            action.waitMs = longPress ? longPressHoldMs : 0;
            // Exactly two fields mean a point and anything else a name, so "rightclick:a:b" is
            // read as coordinates and refused.
            action.atPoint = fields.size() == 2;
            if (action.atPoint) {
                ok = readPoint(fields, action.point);
            } else {
                action.target = rest.trimmed();
                ok = !action.target.isEmpty();
            }
        } else if (verb == QLatin1String("type") || verb == QLatin1String("key")) {
            action.kind = verb == QLatin1String("type") ? ShotAction::Kind::type : ShotAction::Kind::key;
            // The name ends at the first colon of rest, and the text keeps any further colons and
            // spaces; "type:search:a:b" types "a:b" into search.
            const qsizetype split = rest.indexOf(QLatin1Char(':'));
            action.target = rest.left(split).trimmed();
            action.text = split < 0 ? QString() : rest.mid(split + 1);
            if (action.kind == ShotAction::Kind::type)
                ok = split > 0 && !action.target.isEmpty();
            else
                ok = split >= 0 && parseKey(action.text).has_value();
        } else if (verb == QLatin1String("marker")) {
            action.kind = ShotAction::Kind::marker;
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            // The key after the slash may be "#n", which picks the n-th marker in view (see
            // prepareAction).
            action.target = rest.left(slash).trimmed();
            action.text = slash < 0 ? QString() : rest.mid(slash + 1).trimmed();
            ok = !action.target.isEmpty() && !action.text.isEmpty();
        } else if (verb == QLatin1String("mapat")) {
            action.kind = ShotAction::Kind::mapAt;
            // Latitude is capped at 85, close to the Web-Mercator edge, and longitude at 180,
            // inclusive.
            ok = fields.size() == 2 && readNumber(fields[0], action.latitude) && readNumber(fields[1], action.longitude)
                && std::abs(action.latitude) <= 85 && std::abs(action.longitude) <= 180;
        } else if (verb == QLatin1String("wait")) {
            action.kind = ShotAction::Kind::wait;
            action.waitMs = rest.trimmed().toInt(&ok);
            // Waits range from 0 to 600000 ms, ten minutes; toInt failing leaves ok false.
            ok = ok && action.waitMs >= 0 && action.waitMs <= 600000;
        } else {
            ok = false;
        }
        if (!ok) {
            error = QStringLiteral("unusable action \"%1\" (click:<name>, tap:<x>:<y>, type:<name>:<text>, "
                                   "key:<name>:<key>, rightclick:<name>, rightclick:<x>:<y>, longpress:<name>, longpress:<x>:<y>, "
                                   "marker:<layer>/<key>, mapat:<lat>:<lng>, wait:<ms>)")
                        .arg(part);
            return std::nullopt;
        }
        actions << action;
    }
    return actions;
}

bool prepareAction(QWidget &window, const ShotAction &action, std::function<void()> &deliver, QString &error)
{
    // deliver is reset first, so a failed preparation never leaves an earlier action's closure in
    // place.
    deliver = [] {};
    switch (action.kind) {
    case ShotAction::Kind::wait:
        // A wait needs no target and delivers nothing.
        return true;
    case ShotAction::Kind::rightClick:
    case ShotAction::Kind::longPress: {
        QWidget *widget = nullptr;
        QPoint position;
        if (!aim(window, action, widget, position, error))
            return false;
        deliver = action.kind == ShotAction::Kind::rightClick ? rightClickAt(widget, position)
                                                               : longPressAt(widget, position, action.waitMs);
        return true;
    }
    case ShotAction::Kind::click: {
        // Unlike aim, a click is not redirected to a scroll area's viewport; it goes to the centre
        // of the named widget itself.
        QWidget *widget = findVisible(window, action.target);
        if (!widget) {
            error = QStringLiteral("no visible widget named ") + action.target;
            return false;
        }
        deliver = clickAt(widget, widget->rect().center());
        return true;
    }
    case ShotAction::Kind::tap: {
        QWidget *widget = nullptr;
        QPoint position;
        if (!aim(window, action, widget, position, error))
            return false;
        deliver = clickAt(widget, position);
        return true;
    }
    case ShotAction::Kind::type:
    case ShotAction::Kind::key: {
        // An empty name means the widget that holds the focus when the action is prepared, not
        // when it is delivered.
        QWidget *widget = action.target.isEmpty() ? QApplication::focusWidget() : findVisible(window, action.target);
        if (!widget) {
            error = action.target.isEmpty() ? QStringLiteral("no widget has the focus")
                                            : QStringLiteral("no visible widget named ") + action.target;
            return false;
        }
        const QString text = action.text;
        const bool typing = action.kind == ShotAction::Kind::type;
        deliver = [target = QPointer<QWidget>(widget), text, typing] {
            if (!target)
                return;
            // The target takes the focus before the keys, as it would under a real keyboard.
            target->setFocus(Qt::OtherFocusReason);
            if (typing) {
                QTest::keyClicks(target, text);
                return;
            }
            // Checked when the action was read.
            if (const std::optional<QKeyCombination> key = parseKey(text))
                QTest::keyClick(target, key->key(), key->keyboardModifiers());
        };
        return true;
    }
    case ShotAction::Kind::marker:
    case ShotAction::Kind::mapAt: {
        const QList<map::MapView *> maps = visibleMaps(window);
        if (maps.isEmpty()) {
            error = QStringLiteral("no visible map");
            return false;
        }
        if (action.kind == ShotAction::Kind::mapAt) {
            // mapat uses only the top map. A position outside its visible rectangle is refused
            // instead of being clicked outside the view.
            map::MapView *view = maps.first();
            const QPointF point = view->toScreen({ action.latitude, action.longitude });
            if (!view->rect().contains(point.toPoint())) {
                error = QStringLiteral("the position is not in the visible part of the map");
                return false;
            }
            deliver = clickAt(view, point.toPoint());
            return true;
        }
        QStringList known;
        for (map::MapView *view : maps) {
            // Every visible map with a layer of this key is tried, top map first, and the first
            // hit is clicked.
            for (const map::MapLayer &layer : view->layers()) {
                if (layer.key != action.target)
                    continue;
                // Only markers whose centre is on screen count; "#n" numbers those in layer order.
                QList<QPair<QString, QPoint>> inView;
                for (const map::MapMarker &marker : layer.markers) {
                    const std::optional<QRectF> box = view->markerRect(layer.key, marker.key);
                    if (box && view->rect().contains(box->center().toPoint()))
                        inView.append({ marker.key, box->center().toPoint() });
                }
                std::optional<QPoint> hit;
                if (action.text.startsWith(QLatin1Char('#'))) {
                    bool ok = false;
                    // "#0" is the first in-view marker of the layer; an index at or past the
                    // in-view count finds nothing and falls through to the next layer or the
                    // error.
                    const int index = action.text.mid(1).toInt(&ok);
                    if (ok && index >= 0 && index < inView.size())
                        hit = inView[index].second;
                } else {
                    // When several in-view markers share the key, the last one wins, because the
                    // loop does not stop.
                    for (const auto &[key, centre] : inView) {
                        if (key == action.text)
                            hit = centre;
                    }
                }
                if (hit) {
                    deliver = clickAt(view, *hit);
                    return true;
                }
                // The keys seen in view are collected so the error can list up to 30 of them; when
                // no layer matched, the error lists every layer key instead.
                for (const auto &entry : inView)
                    known << entry.first;
            }
        }
        error = QStringLiteral("no such marker in view");
        if (!known.isEmpty())
            error += QStringLiteral("; in view: ") + known.mid(0, 30).join(QLatin1Char(' '));
        else {
            QStringList layers;
            for (map::MapView *view : maps) {
                for (const map::MapLayer &layer : view->layers())
                    layers << layer.key;
            }
            error += QStringLiteral("; the maps' layers: ") + layers.join(QLatin1Char(' '));
        }
        return false;
    }
    }
    // Reached only for a value outside the enumeration.
    return false;
}

} // namespace moxil::screenshots
