#pragma once

// The light and dark themes: Material Design 3 colour schemes from the seed colour 2196F3, the application
// palette built from them, and one application style sheet.
//
// Scheme generation: Material's HCT colour space is approximated by CIE LCh(ab): a palette keeps a hue and a
// chroma, and its tone T is the colour with lightness L* = T, its chroma reduced until it fits sRGB (HCT's
// tone is L* as well, so tones match exactly; hue and chroma differ slightly). The palettes follow the
// "tonal spot" rule (primary at the seed's hue, a muted secondary, a tertiary turned towards purple, two
// near-grey neutrals, a red error palette), with chroma constants converted to LCh units; the roles take the
// usual Material tones (light: primary 40, container 90, surface 99...; dark: primary 80, container 30,
// surface 6...). The light theme's surface and background are pure white.
//
// Light or dark: apply(app) follows the system: the environment variable MOXIL_THEME ("light" or "dark")
// wins when set (screenshots and tests use it); otherwise the platform palette's window colour decides (a
// dark window means a dark system setting; Qt 6.4 has no colour-scheme hint). The system's choice is read anew
// at each call, so the theme can follow a switch while the program runs (SystemThemeFollower).
//
// Buttons: QPushButton is a filled button in the primary colour. Set the dynamic property "variant" before
// the widget is shown (or re-polish) for the other kinds:
//   "outlined" - primary text, outline border;   "text"    - primary text, no border or background;
//   "tonal"    - secondary-container background; "danger"  - red outlined button;
//   "destructive" - filled in the error colour (the confirming button of a dialog that deletes or leaves);
//   "destructiveText" - error-coloured text, no border or background (the same answer among text buttons).
// QToolButton is a flat icon button with a hover highlight.
//
// Page changes have no transition animation anywhere in this UI, so the themes carry no transition setting.

#include "core/theme/color_scheme.h"

#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace moxil {

// One theme: its scheme, palette, style sheet and the few colours the frame needs besides.
struct ThemeData {
    ColorScheme scheme;
    QPalette palette;
    QString styleSheet;
    QColor scaffoldBackground; // page background
    QColor appBarBackground;
    QColor appBarForeground;
    // The families text is drawn with: the interface family, then the colour-emoji font for emoji it lacks
    // and the family's script companions for the scripts it lacks (interface_font.h).
    QStringList fontFamilies;
};

class AppTheme {
public:
    static constexpr unsigned seedColor = 0x2196F3;

    // Computed once per process.
    static const ColorScheme &lightScheme();
    static const ColorScheme &darkScheme();

    // Built anew at each call.
    static ThemeData light();
    static ThemeData dark();

    static QPalette palette(const ColorScheme &scheme);
    static QString styleSheet(const ColorScheme &scheme);

    // MOXIL_THEME when set to "light" or "dark", else the platform palette's lightness, read now.
    static bool systemPrefersDark();
    // The platform's current palette, also after apply() replaced the application palette.
    static QPalette platformPalette();

    // Sets the style (Fusion with themed indicators, app_style.h), the palette, the style sheet and the font
    // fallback on `app`.
    static void apply(QApplication &app, bool dark);
    // As above with the system's choice.
    static void apply(QApplication &app);

    // The theme applied last (light before any apply).
    static bool isDark();
    static const ColorScheme &current();
};

} // namespace moxil
