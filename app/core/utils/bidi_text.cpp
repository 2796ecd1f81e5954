/*
 * Wraps text in Unicode isolate marks; signedNumber adds "+" only for positive values, since
 * negatives already carry "-".
 */
#include "core/utils/bidi_text.h"

namespace moxil {

QString leftToRight(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

QString ownDirection(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString signedNumber(std::int64_t value)
{
    return leftToRight(value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value));
}

} // namespace moxil
