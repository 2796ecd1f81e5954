/*
 * Converts between colours and their hex texts and measures contrast; hexToColor is the one strict
 * parser, and hexToColorOr turns its FormatError into a fallback.
 */
#include "core/utils/color_utils.h"

#include "core/utils/errors.h"

#include <algorithm>
#include <cmath>

namespace moxil {

QColor hexToColor(const QString &text)
{
    QString digits = text;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    // Other lengths would read as some unrelated colour (three digits, an empty text), so they are refused.
    const bool hexOnly = std::all_of(digits.cbegin(), digits.cend(),
        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
    // "#FF5722" leaves "FF5722", six digits, so alpha FF is put in front, giving opaque
    // 0xFFFF5722; eight digits such as "80FF0000" keep their own leading alpha 0x80. A second "#"
    // fails the digit check.
    if (!hexOnly || (digits.size() != 6 && digits.size() != 8))
        throw FormatError(QStringLiteral("Invalid colour text: \"%1\"").arg(text));
    const quint32 value = digits.toUInt(nullptr, 16);
    const quint32 argb = digits.size() == 6 ? (0xFF000000u | value) : value;
    return QColor::fromRgba(argb);
}

QColor hexToColorOr(const QString &text, const QColor &fallback)
{
    try {
        return hexToColor(text);
    } catch (const FormatError &) {
        return fallback;
    }
}

QString colorToHex(const QColor &color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool isEmoji(const QString &text)
{
    // Surrogates are above 127 as well, so checking UTF-16 units is the same as checking code points.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 127; });
}

double relativeLuminance(const QColor &color)
{
    // Each channel is linearised by the sRGB curve before weighting.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Adding 0.05 to both keeps the ratio finite for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black. On white, black gives 21 and white gives 1, so black is chosen.
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

} // namespace moxil
