/*
 * Derives light and dark colour schemes from one seed colour and installs them on the application.
 * The seed is converted to CIE LCh, and six tonal palettes take its hue (tertiary turned by 41
 * degrees), or a fixed hue for errors, each with a fixed chroma. Every scheme role reads a fixed
 * tone from a palette, and chroma is lowered by bisection wherever that tone falls outside sRGB. A
 * scheme then becomes a QPalette, a style sheet with its @-names replaced, and a font family list.
 * apply installs these and records the dark flag and palette in file-level state, which
 * platformPalette, isDark and current read back.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_style.h"
#include "core/theme/interface_font.h"
#include "core/theme/theme_changes.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace moxil {

namespace {

// ---- CIE LCh(ab) over sRGB with the D65 white point.

struct Lch {
    // Lightness: 0 for black, 100 for white.
    double l;
    // Chroma: the distance from the grey axis, about 0 for greys.
    double c;
    double h; // degrees
};

double toLinear(double channel)
{
    // Undoes sRGB gamma for a channel in [0, 1]. For example, 0.5 gives ((0.5 + 0.055) /
    // 1.055)^2.4 ≈ 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double linear)
{
    // Reverses toLinear, so 0.214 comes back to about 0.5.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// XYZ is computed on a 0 to 100 scale in toLch, so the white point uses the same scale.
constexpr std::array<double, 3> whitePoint { 95.047, 100.0, 108.883 };
// epsilon is (6/29)³ ≈ 0.00886 and kappa is (29/3)³ ≈ 903.3; their product is exactly 8.
constexpr double epsilon = 216.0 / 24389.0;
constexpr double kappa = 24389.0 / 27.0;

double labF(double t)
{
    // The two branches meet at t = epsilon: the cube root is 6/29, and (kappa · epsilon + 16) /
    // 116 = 24/116 = 6/29.
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    const double cube = f * f * f;
    // Inverse of labF, used for the X and Z components.
    return cube > epsilon ? cube : (116.0 * f - 16.0) / kappa;
}

Lch toLch(const QColor &color)
{
    // Colour channels are linearised before the matrix, since the XYZ matrix applies only to
    // linear light.
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    // These rows map linear white (1, 1, 1) to exactly 95.047, 100 and 108.883, the white point.
    // White therefore gets L = 100 with a = b = 0.
    const double x = 100.0 * (0.41233895 * r + 0.35762064 * g + 0.18051042 * b);
    const double y = 100.0 * (0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = 100.0 * (0.01932141 * r + 0.11916382 * g + 0.95034478 * b);
    const double fx = labF(x / whitePoint[0]);
    const double fy = labF(y / whitePoint[1]);
    const double fz = labF(z / whitePoint[2]);
    // Black gives fy = 16/116 and so L = 0; white gives fy = 1 and so L = 100.
    const double l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    // atan2 returns (-180, 180], and the shift puts the hue in [0, 360).
    double h = std::atan2(bb, a) * 180.0 / M_PI;
    if (h < 0)
        h += 360.0;
    // For greys, a and b are near 0, so the chroma is near 0 and the hue carries no meaning.
    return { l, std::hypot(a, bb), h };
}

// Linear sRGB channels; outside [0, 1] when the colour is out of gamut.
std::array<double, 3> linearRgb(double l, double c, double h)
{
    // Turns the polar hue and chroma back into Lab's a and b.
    const double radians = h * M_PI / 180.0;
    const double a = c * std::cos(radians);
    const double b = c * std::sin(radians);
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = whitePoint[0] * labFInverse(fx) / 100.0;
    // Because kappa · epsilon = 8, the test l > 8 is the same as fy³ > epsilon. Below it, Y comes
    // straight from L / kappa.
    const double y = whitePoint[1] * (l > 8.0 ? fy * fy * fy : l / kappa) / 100.0;
    const double z = whitePoint[2] * labFInverse(fz) / 100.0;
    // The inverse matrix to the one in toLch. The results are left unclamped so inGamut can see
    // any overshoot.
    return { 3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z,
        -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z,
        0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z };
}

bool inGamut(const std::array<double, 3> &rgb)
{
    // The slack absorbs rounding in the matrices, so a colour on the sRGB boundary still counts as
    // inside.
    constexpr double slack = 1e-4;
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= -slack && v <= 1.0 + slack; });
}

// A tonal palette: one hue and chroma, any tone from 0 (black) to 100 (white).
struct TonalPalette {
    double hue;
    double chroma;

    QColor tone(double t) const
    {
        // Tones at or past either end return pure black or white without any colour arithmetic.
        if (t <= 0)
            return QColor(0, 0, 0);
        if (t >= 100)
            return QColor(255, 255, 255);
        double c = chroma;
        // The full chroma is tried first; the search runs only when that colour falls outside
        // sRGB.
        if (!inGamut(linearRgb(t, c, hue))) {
            // The most chroma that still fits sRGB at this tone.
            double lo = 0.0;
            double hi = chroma;
            // lo only ever takes values found in gamut, starting from 0 (grey), and hi only values
            // found outside. Thirty halvings narrow the gap to chroma / 2³⁰, far below one 8-bit
            // step.
            for (int i = 0; i < 30; ++i) {
                const double mid = (lo + hi) / 2.0;
                (inGamut(linearRgb(t, mid, hue)) ? lo : hi) = mid;
            }
            // The largest chroma proven to fit is kept, so the colour stays in gamut.
            c = lo;
        }
        const auto rgb = linearRgb(t, c, hue);
        auto channel
            = [](double v) { return qRound(std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0) * 255.0); };
        return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
    }
};

// The "tonal spot" chroma constants in LCh units (Material's HCT chroma 36, 16, 24, 4 and 8, and the error
// palette of hue 25 / chroma 84, measured in LCh at the blue hues this seed gives).
struct Palettes {
    TonalPalette primary;
    TonalPalette secondary;
    TonalPalette tertiary;
    TonalPalette neutral;
    TonalPalette neutralVariant;
    TonalPalette error;
};

Palettes palettesFor(const QColor &seed)
{
    const Lch lch = toLch(seed);
    // Hues wrap into [0, 360): a seed hue of 350 turned by 41 gives 31.
    auto hue = [&](double turn) { return std::fmod(lch.h + turn + 360.0, 360.0); };
    // The order follows Palettes' fields: primary, secondary, tertiary, neutral, neutralVariant,
    // error. Only the error palette ignores the seed.
    return {
        { hue(0), 43.0 },
        { hue(0), 11.0 },
        { hue(41), 22.0 },
        { hue(0), 2.0 },
        { hue(0), 4.8 },
        { 35.9, 74.0 },
    };
}

ColorScheme lightFrom(const Palettes &p)
{
    // Light roles put accents at tone 40 with content at 100 on them, and containers at 90 with
    // content at 10.
    ColorScheme s;
    s.dark = false;
    s.primary = p.primary.tone(40);
    s.onPrimary = p.primary.tone(100);
    s.primaryContainer = p.primary.tone(90);
    s.onPrimaryContainer = p.primary.tone(10);
    s.inversePrimary = p.primary.tone(80);
    s.secondary = p.secondary.tone(40);
    s.onSecondary = p.secondary.tone(100);
    s.secondaryContainer = p.secondary.tone(90);
    s.onSecondaryContainer = p.secondary.tone(10);
    s.tertiary = p.tertiary.tone(40);
    s.onTertiary = p.tertiary.tone(100);
    s.tertiaryContainer = p.tertiary.tone(90);
    s.onTertiaryContainer = p.tertiary.tone(10);
    s.error = p.error.tone(40);
    s.onError = p.error.tone(100);
    s.errorContainer = p.error.tone(90);
    s.onErrorContainer = p.error.tone(10);
    // The light theme's pages are pure white rather than the palette's tone 99.
    s.background = QColor(255, 255, 255);
    s.onBackground = p.neutral.tone(10);
    s.surface = QColor(255, 255, 255);
    s.onSurface = p.neutral.tone(10);
    s.surfaceVariant = p.neutralVariant.tone(90);
    s.onSurfaceVariant = p.neutralVariant.tone(30);
    s.surfaceContainerLowest = p.neutral.tone(100);
    s.surfaceContainerLow = p.neutral.tone(96);
    s.surfaceContainer = p.neutral.tone(94);
    s.surfaceContainerHigh = p.neutral.tone(92);
    s.surfaceContainerHighest = p.neutral.tone(90);
    s.inverseSurface = p.neutral.tone(20);
    s.onInverseSurface = p.neutral.tone(95);
    // The surface tint always follows primary, in both schemes.
    s.surfaceTint = s.primary;
    s.outline = p.neutralVariant.tone(50);
    s.outlineVariant = p.neutralVariant.tone(80);
    // Tone 0 hits the early return, so shadow and scrim are pure black.
    s.shadow = p.neutral.tone(0);
    s.scrim = p.neutral.tone(0);
    return s;
}

ColorScheme darkFrom(const Palettes &p)
{
    // Dark roles reverse the light ones: accents at 80 with content at 20, containers at 30 with
    // content at 90. Surfaces sit at tone 6, and the container steps rise from 4 to 22.
    ColorScheme s;
    s.dark = true;
    s.primary = p.primary.tone(80);
    s.onPrimary = p.primary.tone(20);
    s.primaryContainer = p.primary.tone(30);
    s.onPrimaryContainer = p.primary.tone(90);
    s.inversePrimary = p.primary.tone(40);
    s.secondary = p.secondary.tone(80);
    s.onSecondary = p.secondary.tone(20);
    s.secondaryContainer = p.secondary.tone(30);
    s.onSecondaryContainer = p.secondary.tone(90);
    s.tertiary = p.tertiary.tone(80);
    s.onTertiary = p.tertiary.tone(20);
    s.tertiaryContainer = p.tertiary.tone(30);
    s.onTertiaryContainer = p.tertiary.tone(90);
    s.error = p.error.tone(80);
    s.onError = p.error.tone(20);
    s.errorContainer = p.error.tone(30);
    s.onErrorContainer = p.error.tone(90);
    s.background = p.neutral.tone(6);
    s.onBackground = p.neutral.tone(90);
    s.surface = p.neutral.tone(6);
    s.onSurface = p.neutral.tone(90);
    s.surfaceVariant = p.neutralVariant.tone(30);
    s.onSurfaceVariant = p.neutralVariant.tone(80);
    s.surfaceContainerLowest = p.neutral.tone(4);
    s.surfaceContainerLow = p.neutral.tone(10);
    s.surfaceContainer = p.neutral.tone(12);
    s.surfaceContainerHigh = p.neutral.tone(17);
    s.surfaceContainerHighest = p.neutral.tone(22);
    s.inverseSurface = p.neutral.tone(90);
    s.onInverseSurface = p.neutral.tone(20);
    s.surfaceTint = s.primary;
    s.outline = p.neutralVariant.tone(60);
    s.outlineVariant = p.neutralVariant.tone(30);
    s.shadow = p.neutral.tone(0);
    s.scrim = p.neutral.tone(0);
    return s;
}

// The colour is taken by value, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Style sheets take rgba() for translucent colours.
QString css(const QColor &color)
{
    // Opaque colours become #rrggbb. Translucent ones become rgba() with an integer alpha from 0
    // to 255, the form Qt style sheets read.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Dark flag of the last apply. It is false before any apply, so current() gives the light scheme
// until then.
bool g_dark = false;
bool g_applied = false; // the application palette is ours from the first apply on
// Allocated on the first apply and reused by later ones.
QPalette *g_palette = nullptr; // the palette of the last apply

ThemeData themeFrom(const ColorScheme &scheme)
{
    ThemeData theme;
    theme.scheme = scheme;
    theme.palette = AppTheme::palette(scheme);
    theme.styleSheet = AppTheme::styleSheet(scheme);
    // Light scaffolds and app bars are pure white; dark ones take the scheme's background and
    // surface.
    theme.scaffoldBackground = scheme.dark ? scheme.background : QColor(255, 255, 255);
    theme.appBarBackground = scheme.dark ? scheme.surface : QColor(255, 255, 255);
    theme.appBarForeground = scheme.onSurface;
    const QString family = interfaceFontFamily();
    // The main family comes first and its substitutes follow; apply uses only the first as the
    // font family.
    theme.fontFamilies = QStringList { family } + interfaceFontSubstitutes(family);
    return theme;
}

} // namespace

const ColorScheme &AppTheme::lightScheme()
{
    // Computed once, on the first call, and kept for the process.
    static const ColorScheme scheme = lightFrom(palettesFor(QColor::fromRgb(seedColor)));
    return scheme;
}

const ColorScheme &AppTheme::darkScheme()
{
    static const ColorScheme scheme = darkFrom(palettesFor(QColor::fromRgb(seedColor)));
    return scheme;
}

ThemeData AppTheme::light()
{
    return themeFrom(lightScheme());
}

ThemeData AppTheme::dark()
{
    return themeFrom(darkScheme());
}

QPalette AppTheme::palette(const ColorScheme &s)
{
    QPalette p;
    // The light page is pure white here too, matching the scheme's background.
    const QColor page = s.dark ? s.background : QColor(255, 255, 255);
    // All three groups get the same colours first. The lines after the loop then override disabled
    // roles, so the loop must run first.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        p.setColor(group, QPalette::Window, page);
        p.setColor(group, QPalette::WindowText, s.onSurface);
        p.setColor(group, QPalette::Base, s.surface);
        p.setColor(group, QPalette::AlternateBase, s.surfaceContainerLow);
        p.setColor(group, QPalette::Text, s.onSurface);
        p.setColor(group, QPalette::PlaceholderText, s.onSurfaceVariant);
        p.setColor(group, QPalette::Button, s.surfaceContainerLow);
        p.setColor(group, QPalette::ButtonText, s.onSurface);
        p.setColor(group, QPalette::BrightText, s.error);
        p.setColor(group, QPalette::Highlight, s.primary);
        p.setColor(group, QPalette::HighlightedText, s.onPrimary);
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::LinkVisited, s.tertiary);
        p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
        p.setColor(group, QPalette::Light, s.surfaceContainerHighest);
        p.setColor(group, QPalette::Midlight, s.surfaceContainerHigh);
        p.setColor(group, QPalette::Mid, s.outlineVariant);
        p.setColor(group, QPalette::Dark, s.outline);
        p.setColor(group, QPalette::Shadow, s.shadow);
    }
    // Material's disabled content: the on-surface colour at 38 %.
    const QColor disabled = withAlpha(s.onSurface, 0.38);
    // Each of these text roles in the Disabled group becomes the 38 % colour.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText })
        p.setColor(QPalette::Disabled, role, disabled);
    // A disabled selection is a 12 % on-surface layer, matching @disabledContainer.
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(s.onSurface, 0.12));
    return p;
}

QString AppTheme::styleSheet(const ColorScheme &s)
{
    // A template whose @-names are replaced by colours below; any name without an entry would stay
    // in the sheet as literal text.
    QString sheet = QStringLiteral(R"(
QPushButton {
    background: @primary; color: @onPrimary; border: none; border-radius: 10px;
    padding: 9px 20px; font-weight: 600;
}
QPushButton:hover { background: @primaryHover; }
QPushButton:pressed { background: @primaryPressed; }
QPushButton:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton:focus { outline: none; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; }
QPushButton[variant="outlined"]:hover { background: @primaryHoverLayer; }
QPushButton[variant="outlined"]:pressed { background: @primaryPressedLayer; }
QPushButton[variant="outlined"]:disabled { background: transparent; color: @disabledContent; border-color: @disabledContainer; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; padding: 9px 12px; }
QPushButton[variant="text"]:hover { background: @primaryHoverLayer; }
QPushButton[variant="text"]:pressed { background: @primaryPressedLayer; }
QPushButton[variant="text"]:disabled { background: transparent; color: @disabledContent; }
QPushButton[variant="tonal"] { background: @secondaryContainer; color: @onSecondaryContainer; }
QPushButton[variant="tonal"]:hover { background: @secondaryContainerHover; }
QPushButton[variant="tonal"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="danger"] { background: transparent; color: @error; border: 1px solid @error; }
QPushButton[variant="danger"]:hover { background: @errorHoverLayer; }
QPushButton[variant="danger"]:disabled { background: transparent; color: @disabledContent; border-color: @disabledContainer; }
QPushButton[variant="destructive"] { background: @error; color: @onError; }
QPushButton[variant="destructive"]:hover { background: @errorHover; }
QPushButton[variant="destructive"]:pressed { background: @errorPressed; }
QPushButton[variant="destructive"]:disabled { background: @disabledContainer; color: @disabledContent; }
QPushButton[variant="destructiveText"] { background: transparent; color: @error; border: none; padding: 9px 12px; }
QPushButton[variant="destructiveText"]:hover { background: @errorHoverLayer; }
QPushButton[variant="destructiveText"]:pressed { background: @errorPressedLayer; }
QPushButton[variant="destructiveText"]:disabled { background: transparent; color: @disabledContent; }

QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px; color: @onSurfaceVariant; }
QToolButton:hover { background: @onSurfaceHoverLayer; }
QToolButton:pressed { background: @onSurfacePressedLayer; }
QToolButton:checked { background: @secondaryContainer; color: @onSecondaryContainer; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox {
    background: @fieldBackground; color: @onSurface; border: 1px solid @outline; border-radius: 10px;
    padding: 8px 12px; selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QSpinBox:hover, QComboBox:hover { border-color: @onSurface; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QComboBox:focus { border: 2px solid @primary; padding: 7px 11px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: @disabledContent; border-color: @disabledContainer; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border: 2px solid @error; padding: 7px 11px; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox QAbstractItemView { background: @surfaceContainer; color: @onSurface; border: none; border-radius: 8px; padding: 4px; selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer; outline: none; }

QListView, QTreeView, QTableView { background: @surface; color: @onSurface; border: none; outline: none; }

QScrollArea { background: transparent; border: none; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @scrollHandle; border-radius: 3px; min-height: 32px; margin: 0 2px; }
QScrollBar::handle:horizontal { background: @scrollHandle; border-radius: 3px; min-width: 32px; margin: 2px 0; }
QScrollBar::handle:hover { background: @scrollHandleHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QToolTip { background: @inverseSurface; color: @onInverseSurface; border: none; border-radius: 4px; padding: 4px 8px; }

QMenu { background: @surfaceContainer; color: @onSurface; border: none; border-radius: 8px; padding: 6px 0; }
QMenu::item { padding: 8px 24px 8px 16px; }
QMenu::item:selected { background: @onSurfaceHoverLayer; }
QMenu::separator { height: 1px; background: @outlineVariant; margin: 4px 0; }

QCheckBox, QRadioButton { color: @onSurface; spacing: 8px; }
QTabBar::tab { background: transparent; color: @onSurfaceVariant; padding: 10px 16px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: @primary; border-bottom: 2px solid @primary; }
QTabBar::tab:hover { background: @onSurfaceHoverLayer; }
)");

    // Hover and pressed fills scale the colour's brightness up or down by 8 % in dark and 15 % in
    // light. Hover and pressed layers are the colour at 8 % and 12 % opacity.
    const std::initializer_list<std::pair<const char *, QColor>> roles = {
        // Longer names first: "@primaryHover" must not be cut by "@primary".
        { "@primaryHoverLayer", withAlpha(s.primary, 0.08) },
        { "@primaryPressedLayer", withAlpha(s.primary, 0.12) },
        { "@primaryHover", QColor(s.primary).lighter(s.dark ? 108 : 115) },
        { "@primaryPressed", QColor(s.primary).darker(s.dark ? 108 : 115) },
        { "@onPrimary", s.onPrimary },
        { "@primary", s.primary },
        { "@secondaryContainerHover", QColor(s.secondaryContainer).darker(105) },
        { "@onSecondaryContainer", s.onSecondaryContainer },
        { "@secondaryContainer", s.secondaryContainer },
        { "@errorHoverLayer", withAlpha(s.error, 0.08) },
        { "@errorPressedLayer", withAlpha(s.error, 0.12) },
        { "@errorHover", QColor(s.error).lighter(s.dark ? 108 : 115) },
        { "@errorPressed", QColor(s.error).darker(s.dark ? 108 : 115) },
        { "@onError", s.onError },
        { "@error", s.error },
        { "@disabledContainer", withAlpha(s.onSurface, 0.12) },
        { "@disabledContent", withAlpha(s.onSurface, 0.38) },
        { "@onSurfaceHoverLayer", withAlpha(s.onSurface, 0.08) },
        { "@onSurfacePressedLayer", withAlpha(s.onSurface, 0.12) },
        { "@onSurfaceVariant", s.onSurfaceVariant },
        { "@onSurface", s.onSurface },
        { "@fieldBackground", s.surface },
        { "@surfaceContainer", s.surfaceContainer },
        { "@surface", s.surface },
        { "@outlineVariant", s.outlineVariant },
        { "@outline", s.outline },
        { "@scrollHandleHover", withAlpha(s.onSurfaceVariant, 0.6) },
        { "@scrollHandle", withAlpha(s.onSurfaceVariant, 0.35) },
        { "@onInverseSurface", s.onInverseSurface },
        { "@inverseSurface", s.inverseSurface },
    };
    // Each name is replaced everywhere in the sheet, one role after another in list order.
    for (const auto &[name, color] : roles)
        sheet.replace(QLatin1String(name), css(color));
    return sheet;
}

QPalette AppTheme::platformPalette()
{
    // Before the first apply, the application palette is still the platform's, so it is returned
    // as is.
    if (!g_applied || !g_palette)
        return QGuiApplication::palette();
    // Our palette sets every role, so the application palette no longer shows the platform's. A palette that
    // sets no role resolves entirely to the platform's current one: set it for a moment, read it, put ours
    // back. Only done when the system reports a theme change, so the two palette changes cost little.
    QGuiApplication::setPalette(QPalette());
    const QPalette platform = QGuiApplication::palette();
    QGuiApplication::setPalette(*g_palette);
    return platform;
}

bool AppTheme::systemPrefersDark()
{
    // The MOXIL_THEME override is trimmed and lowercased, so " Dark " counts. Any other value
    // falls through to the platform check.
    const QByteArray forced = qgetenv("MOXIL_THEME").trimmed().toLower();
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;
    // Read anew each time: the system's setting may have changed since the start.
    return platformPalette().color(QPalette::Window).lightnessF() < 0.5;
}

void AppTheme::apply(QApplication &app, bool dark)
{
    // The theme is built in full before any application state changes.
    const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    g_dark = dark;
    // QApplication takes ownership of the new style and drops the previous one, so each apply
    // brings a fresh AppStyle.
    app.setStyle(new AppStyle); // Fusion with indicators in the theme's colours
    if (!g_palette)
        g_palette = new QPalette; // kept for the process, like the application palette itself
    *g_palette = theme.palette;
    // From here on, platformPalette swaps palettes to read the platform's rather than returning
    // the application palette.
    g_applied = true;
    app.setPalette(theme.palette);
    // The emoji family is a substitute of the text family, consulted only for characters the text font lacks.
    // As a second entry of QFont::families() it would also lend its space and digit glyphs (far wider) to
    // ordinary text.
    QFont font = app.font();
    // Only the first family is set on the font; the rest are registered as its substitutions,
    // which apply process-wide to that family name.
    font.setFamily(theme.fontFamilies.first());
    QFont::insertSubstitutions(theme.fontFamilies.first(), theme.fontFamilies.mid(1));
    app.setFont(font);
    // The style sheet is set after the palette and font.
    app.setStyleSheet(theme.styleSheet);
    // The notification comes last, so listeners see the finished palette, font and style sheet.
    emit ThemeChanges::notifier()->applied(dark);
}

void AppTheme::apply(QApplication &app)
{
    // Follows the system preference as read at the moment of the call.
    apply(app, systemPrefersDark());
}

bool AppTheme::isDark()
{
    return g_dark;
}

const ColorScheme &AppTheme::current()
{
    // Before any apply, g_dark is false, so this gives the light scheme.
    return g_dark ? darkScheme() : lightScheme();
}

} // namespace moxil
