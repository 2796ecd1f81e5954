#pragma once

// Objects made available to a widget subtree, read by type from any widget below (the state holders that the
// root provides, a page's own state holder). The lookup walks up the parent widgets. Dialogs and sheets sit on
// the top-level window, above the root that provides the state holders, so such a layer names the widget that
// opened it (setLookupOpener) and the lookup continues from that widget instead of the window.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <typeinfo>

namespace moxil {

namespace detail {
template<typename T>
QByteArray providerKey()
{
    return QByteArrayLiteral("_moxil_provided_") + typeid(T).name();
}

inline const char *openerKey()
{
    return "_moxil_lookup_opener";
}

// Where the lookup goes after `widget`: the widget that opened it when it names one that still exists, else
// its parent.
inline const QWidget *lookupParent(const QWidget *widget)
{
    const QVariant opener = widget->property(openerKey());
    if (opener.isValid()) {
        // An opener inside the layer itself would make the walk circle.
        if (const QWidget *from = opener.value<QPointer<QWidget>>(); from && !widget->isAncestorOf(from))
            return from;
    }
    return widget->parentWidget();
}
} // namespace detail

// Makes lookups from `layer` and every widget below it continue at `opener` (the widget a dialog or sheet was
// opened from) rather than at the layer's parent. The link does not keep the opener alive.
inline void setLookupOpener(QWidget *layer, QWidget *opener)
{
    layer->setProperty(detail::openerKey(), QVariant::fromValue(QPointer<QWidget>(opener)));
}

// Makes `object` visible to `host` and every widget below it. The host does not own it.
template<typename T>
void provide(QWidget *host, T *object)
{
    host->setProperty(detail::providerKey<T>().constData(), QVariant::fromValue(static_cast<void *>(object)));
}

// The nearest object of type T provided at `from` or above, or nullptr.
template<typename T>
T *lookup(const QWidget *from)
{
    const QByteArray key = detail::providerKey<T>();
    for (const QWidget *widget = from; widget; widget = detail::lookupParent(widget)) {
        const QVariant value = widget->property(key.constData());
        if (value.isValid())
            return static_cast<T *>(value.value<void *>());
    }
    return nullptr;
}

} // namespace moxil
