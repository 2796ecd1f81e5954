#pragma once

// What a point's form holds when it is sent: the creation page's create and the editor's save read the same
// fields.

#include <QColor>
#include <QString>
#include <QStringList>

namespace moxil {

struct PointDraft {
    QString name;
    QString description;
    QString emoji;
    QColor color;
    bool phoneOn = false;
    QString phone;
    bool websiteOn = false;
    QString website;
    QString workingHours;
    bool autoRenew = false;
    QStringList tags;
};

} // namespace moxil
