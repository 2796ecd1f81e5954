#pragma once

// The page the right-hand panel shows on its own: a large chat-bubble outline over the hint to pick a chat or
// section, in the theme's muted colours (following a theme switch). It is the placeholder the panel starts
// with ("rightPanelPlaceholder") and the empty page clearPanel leaves ("rightPanelEmpty"): the same picture.

#include <QWidget>

namespace moxil {

class RightPanelPlaceholder : public QWidget {
    Q_OBJECT
public:
    enum class Kind { placeholder, empty };
    explicit RightPanelPlaceholder(Kind kind = Kind::placeholder, QWidget *parent = nullptr);
};

} // namespace moxil
