#pragma once

// Loads the colour-emoji font once per process, after the first frame, so start-up does not wait for a
// 10 MB file. The font is Noto Color Emoji: the copy shipped beside the program
// ("<program folder>/assets/fonts/NotoColorEmoji.ttf") when there is one, else the system's copy from
// Debian's fonts-noto-color-emoji. The themes name its own family, "Noto Color Emoji", as the first fallback
// for characters the text font lacks: a fallback family must be a real one (Qt resolves no substitution for
// it; an unknown name falls to whichever font fontconfig offers, DejaVu's monochrome emoji on Debian), so the
// system's copy answers even before this load, and the shipped copy once it is loaded. A failure is logged
// and the application runs on without colour emoji; no second load is tried.

#include <QString>

namespace moxil {

class EmojiFontLoader {
public:
    static constexpr auto familyName = "Noto Color Emoji";

    // Arranges the load for after the next frame unless the font is loaded or a load is under way.
    static void scheduleLoad();

    static bool isLoaded();
    // How many times the font file was read in this process (at most once); for tests.
    static int readCount();

    // The font file the load reads.
    static QString fontPath();

    // Tests only: forget every load and read `fontPath` from now on (empty: the usual file).
    static void resetForTesting(const QString &fontPath = {});
};

} // namespace moxil
