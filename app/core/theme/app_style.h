#pragma once

// Fusion with the check box and radio button indicators drawn in the theme's colours. Fusion outlines them in
// a darkened window colour, which all but vanishes on a dark page; these follow the palette the theme sets
// instead, so they read the same in light and dark:
//   unchecked - a 2 px outline in the muted content colour (PlaceholderText), the full text colour on hover;
//   checked   - filled with Highlight (primary), the tick or the dot in HighlightedText (on-primary);
//   disabled  - the disabled group's text colour for outline and fill.
//
// Labels also line up with the layout, not with their text: Qt aligns a label's leading edge by the direction of
// the text it holds, so in a right-to-left interface a name or a version in Latin letters sat at the left while
// every Arabic line beside it sat at the right. A label left at the leading (default) alignment is aligned to
// the layout's leading edge instead, again whenever the layout direction changes; an alignment set in code
// (centred, trailing, absolute) is kept.
//
// Everything else, sizes included, is Fusion's.

#include <QProxyStyle>

namespace moxil {

class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawCheckBox(const QStyleOption *option, QPainter *painter) const;
    void drawRadioButton(const QStyleOption *option, QPainter *painter) const;
};

} // namespace moxil
