#pragma once

// Objects made available to a widget subtree, read by type from any widget below (the state holders that the
// root provides, a page's own state holder). The lookup walks up the parent widgets; a dialog or sheet whose
// parent is a widget of the tree finds what that widget finds.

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
} // namespace detail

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
    for (const QWidget *widget = from; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(key.constData());
        if (value.isValid())
            return static_cast<T *>(value.value<void *>());
    }
    return nullptr;
}

} // namespace moxil
