/*
 * Builds the centred body of a page's loading, error and empty states: centredColumn stacks the
 * given widgets in a vertical box between two equal stretches, and centredMessage makes a wrapped
 * plain-text label that such a column can carry.
 */
#include "presentation/widgets/centred_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

QWidget *centredColumn(QWidget *parent, const QString &objectName, const QList<QWidget *> &children)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Equal stretches above and below share the spare height evenly, so the children sit in the
    // vertical middle.
    layout->addStretch(1);
    for (QWidget *child : children) {
        child->setParent(box);
        layout->addWidget(child, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return box;
}

QLabel *centredMessage(const QString &objectName, const QString &text, int maxWidth)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace moxil
