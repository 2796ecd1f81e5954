#pragma once

// The ways a user tries to close an open dialog from outside it: Escape in the focused field, and a click on
// the dimmed area beside the card. Tests of dialogs that must stay (a running request) try each.

#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QTest>

#include <functional>
#include <vector>

namespace moxil::test {

struct DismissGesture {
    const char *name;
    std::function<void(ModalOverlay *)> apply;
};

inline const std::vector<DismissGesture> &dismissGestures()
{
    static const std::vector<DismissGesture> gestures = {
        { "Escape",
            [](ModalOverlay *overlay) {
                QTest::keyClick(overlay->focusWidget() ? overlay->focusWidget() : overlay, Qt::Key_Escape);
            } },
        { "a click beside the card",
            [](ModalOverlay *overlay) { QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3)); } },
    };
    return gestures;
}

} // namespace moxil::test
