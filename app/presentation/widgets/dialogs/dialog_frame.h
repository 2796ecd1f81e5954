#pragma once

// The frame the dialogs drawn by hand share: a centred ModalOverlay over the window of the opener, a
// DialogCard in it with the opener's palette, a column with 24-pixel margins (20 at the bottom) and 12
// between rows, and the title at its top ("dialogTitle": plain text, wrapped, 22 px). The caller adds its
// rows to `layout`, then calls `open()`.

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace moxil {

class DialogCard;
class ModalOverlay;

struct DialogFrame {
    ModalOverlay *overlay = nullptr;
    DialogCard *card = nullptr;
    QVBoxLayout *layout = nullptr;
    QLabel *title = nullptr;

    // Puts the card on the overlay and shows it.
    void open() const;
};

struct DialogFrameSize {
    int maxWidth = 480;
    int minWidth = 280;
    int horizontalInset = 40; // kept from the window's side edges; 24 from the top and bottom
};

// `context` must not be null. The card's objectName is `objectName`.
DialogFrame makeDialogFrame(
    QWidget *context, const QString &objectName, const QString &title, const DialogFrameSize &size = {});

} // namespace moxil
