#include "presentation/widgets/wheel_focus_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace moxil {

namespace {

class WheelFocusGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // The toolkit gives these the focus on a wheel turn (Qt::WheelFocus): the page's scroll would
            // hand them the focus, and the wheel with it, on the way past.
            if (auto *widget = valueWidget(watched); widget && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (QWidget *widget = valueWidget(watched); widget && !widget->hasFocus()) {
                // Not taken here: the application hands the turn on to the parents, the page's scroll area.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QWidget *valueWidget(QObject *object)
    {
        if (qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object))
            return static_cast<QWidget *>(object);
        return nullptr;
    }
};

} // namespace

void installWheelFocusGuard(QApplication &app)
{
    static const QLatin1String name("moxilWheelFocusGuard");
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new WheelFocusGuard(&app);
    guard->setObjectName(name);
    app.installEventFilter(guard);
}

} // namespace moxil
