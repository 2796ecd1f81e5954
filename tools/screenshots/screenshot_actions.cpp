#include "screenshot_actions.h"

#include "map/map_view.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace moxil::screenshots {

namespace {

// Splits at ";" that are not written "\;".
QStringList splitActions(const QString &text)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    parts << current;
    return parts;
}

bool readNumber(const QString &text, double &into)
{
    bool ok = false;
    into = text.trimmed().toDouble(&ok);
    return ok;
}

// The windows an action may reach: visible top-level dialogs first (the newest modal on top), then the window.
QList<QWidget *> searchRoots(QWidget &window)
{
    QList<QWidget *> roots;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &window)
        roots << modal;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && qobject_cast<QDialog *>(top) && !roots.contains(top))
            roots << top;
    }
    roots << &window;
    return roots;
}

QWidget *findVisible(QWidget &window, const QString &objectName)
{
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
    for (map::MapView *view : window.findChildren<map::MapView *>()) {
        if (view->isVisible())
            maps.prepend(view);
    }
    return maps;
}

std::function<void()> clickAt(QWidget *widget, QPoint position)
{
    return [target = QPointer<QWidget>(widget), position] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, position);
    };
}

} // namespace

QString ShotAction::describe() const
{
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
    }
    return {};
}

std::optional<QList<ShotAction>> parseActions(const QString &text, QString &error)
{
    QList<ShotAction> actions;
    for (const QString &part : splitActions(text)) {
        if (part.trimmed().isEmpty())
            continue;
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
            bool okX = false;
            bool okY = false;
            if (fields.size() == 2)
                action.point = QPoint(fields[0].trimmed().toInt(&okX), fields[1].trimmed().toInt(&okY));
            ok = okX && okY && action.point.x() >= 0 && action.point.y() >= 0;
        } else if (verb == QLatin1String("type") || verb == QLatin1String("key")) {
            action.kind = verb == QLatin1String("type") ? ShotAction::Kind::type : ShotAction::Kind::key;
            const qsizetype split = rest.indexOf(QLatin1Char(':'));
            action.target = rest.left(split).trimmed();
            action.text = split < 0 ? QString() : rest.mid(split + 1);
            if (action.kind == ShotAction::Kind::type)
                ok = split > 0 && !action.target.isEmpty();
            else
                ok = split >= 0 && !QKeySequence::fromString(action.text.trimmed()).isEmpty();
        } else if (verb == QLatin1String("marker")) {
            action.kind = ShotAction::Kind::marker;
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            action.target = rest.left(slash).trimmed();
            action.text = slash < 0 ? QString() : rest.mid(slash + 1).trimmed();
            ok = !action.target.isEmpty() && !action.text.isEmpty();
        } else if (verb == QLatin1String("mapat")) {
            action.kind = ShotAction::Kind::mapAt;
            ok = fields.size() == 2 && readNumber(fields[0], action.latitude) && readNumber(fields[1], action.longitude)
                && std::abs(action.latitude) <= 85 && std::abs(action.longitude) <= 180;
        } else if (verb == QLatin1String("wait")) {
            action.kind = ShotAction::Kind::wait;
            action.waitMs = rest.trimmed().toInt(&ok);
            ok = ok && action.waitMs >= 0 && action.waitMs <= 600000;
        } else {
            ok = false;
        }
        if (!ok) {
            error = QStringLiteral("unusable action \"%1\" (click:<name>, tap:<x>:<y>, type:<name>:<text>, "
                                   "key:<name>:<key>, marker:<layer>/<key>, mapat:<lat>:<lng>, wait:<ms>)")
                        .arg(part);
            return std::nullopt;
        }
        actions << action;
    }
    return actions;
}

bool prepareAction(QWidget &window, const ShotAction &action, std::function<void()> &deliver, QString &error)
{
    deliver = [] {};
    switch (action.kind) {
    case ShotAction::Kind::wait:
        return true;
    case ShotAction::Kind::click: {
        QWidget *widget = findVisible(window, action.target);
        if (!widget) {
            error = QStringLiteral("no visible widget named ") + action.target;
            return false;
        }
        deliver = clickAt(widget, widget->rect().center());
        return true;
    }
    case ShotAction::Kind::tap: {
        QWidget *root = searchRoots(window).first();
        if (!root->rect().contains(action.point)) {
            error = QStringLiteral("the point lies outside the window");
            return false;
        }
        QWidget *widget = root->childAt(action.point);
        if (!widget)
            widget = root;
        deliver = clickAt(widget, widget->mapFrom(root, action.point));
        return true;
    }
    case ShotAction::Kind::type:
    case ShotAction::Kind::key: {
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
            target->setFocus(Qt::OtherFocusReason);
            if (typing) {
                QTest::keyClicks(target, text);
                return;
            }
            const QKeyCombination key = QKeySequence::fromString(text.trimmed())[0];
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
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
                    const int index = action.text.mid(1).toInt(&ok);
                    if (ok && index >= 0 && index < inView.size())
                        hit = inView[index].second;
                } else {
                    for (const auto &[key, centre] : inView) {
                        if (key == action.text)
                            hit = centre;
                    }
                }
                if (hit) {
                    deliver = clickAt(view, *hit);
                    return true;
                }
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
    return false;
}

} // namespace moxil::screenshots
