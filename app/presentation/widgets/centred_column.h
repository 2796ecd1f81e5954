#pragma once

// The body of a page's loading, error and empty states: its children centred on both axes, one under the
// other, with 24 px margins and 16 px between them; and the centred message such a body shows.

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace moxil {

// Takes ownership of `children` (they move into the column).
QWidget *centredColumn(QWidget *parent, const QString &objectName, const QList<QWidget *> &children);

// A plain-text label, word-wrapped and centred, at most `maxWidth` wide.
QLabel *centredMessage(const QString &objectName, const QString &text = {}, int maxWidth = QWIDGETSIZE_MAX);

} // namespace moxil
