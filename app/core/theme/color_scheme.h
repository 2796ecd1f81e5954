#pragma once

// The Material Design 3 colour roles of one theme (light or dark), generated from one seed colour by
// AppTheme. Widgets that paint themselves take their colours from here (AppTheme::current()) or from the
// application palette, which AppTheme fills from these roles.

#include <QColor>

namespace moxil {

struct ColorScheme {
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;

    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;

    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;

    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;

    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor surfaceTint;

    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
};

} // namespace moxil
