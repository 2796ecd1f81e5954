#pragma once

// Fusion with the check box and radio button indicators drawn in the theme's colours. Fusion outlines them in
// a darkened window colour, which all but vanishes on a dark page; these follow the palette the theme sets
// instead, so they read the same in light and dark:
//   unchecked - a 2 px outline in the muted content colour (PlaceholderText), the full text colour on hover;
//   checked   - filled with Highlight (primary), the tick or the dot in HighlightedText (on-primary);
//   disabled  - the disabled group's text colour for outline and fill.
// Everything else, sizes included, is Fusion's.

#include <QProxyStyle>

namespace moxil {

class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

private:
    void drawCheckBox(const QStyleOption *option, QPainter *painter) const;
    void drawRadioButton(const QStyleOption *option, QPainter *painter) const;
};

} // namespace moxil
