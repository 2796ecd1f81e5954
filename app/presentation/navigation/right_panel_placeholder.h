#pragma once

// The pages the right-hand panel shows on its own: the placeholder it starts with and the empty page it is
// cleared to (both the same picture: a large chat-bubble outline and the hint to pick a chat or section).

#include <QWidget>

namespace moxil {

// The panel's first page whenever the desktop layout appears.
class RightPanelPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit RightPanelPlaceholder(QWidget *parent = nullptr);
};

// The page clearPanel leaves.
class RightPanelEmpty : public QWidget {
    Q_OBJECT
public:
    explicit RightPanelEmpty(QWidget *parent = nullptr);
};

} // namespace moxil
