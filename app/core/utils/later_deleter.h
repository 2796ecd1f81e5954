#pragma once

// A deleter that hands a QObject to deleteLater(), for smart pointers to an object that may be released from
// inside one of its own signals: a network reply (or its manager) released by the coroutine that the reply's
// `finished` resumed. Deleted there, Qt would go on using it once the handler returns.

#include <QObject>

namespace moxil {

struct LaterDeleter {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace moxil
