#include "presentation/widgets/keep_translated.h"

#include <QEvent>
#include <QWidget>

namespace moxil {

namespace {

// A child object of the widget: QWidget sends LanguageChange on to every child object after its own
// changeEvent, so no event filter is needed.
class LanguageChangeHook : public QObject {
public:
    LanguageChangeHook(QWidget *widget, std::function<void()> apply)
        : QObject(widget)
        , m_apply(std::move(apply))
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            m_apply();
        return QObject::event(event);
    }

private:
    std::function<void()> m_apply;
};

} // namespace

void keepTranslated(QWidget *widget, std::function<void()> apply)
{
    apply();
    new LanguageChangeHook(widget, std::move(apply));
}

} // namespace moxil
