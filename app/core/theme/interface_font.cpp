#include "core/theme/interface_font.h"

#include "core/theme/emoji_font_loader.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace moxil {

QString interfaceFontFamily()
{
    const QFont platform = QApplication::font();
    const QString resolved = QFontInfo(platform).family();
    // A real family resolves to itself; an alias ("Sans Serif") to whatever the system language prefers.
    if (resolved.compare(platform.family(), Qt::CaseInsensitive) == 0)
        return platform.family();
    const QString noto = QStringLiteral("Noto Sans");
    if (QFontDatabase::families().contains(noto, Qt::CaseInsensitive))
        return noto;
    return resolved;
}

QStringList interfaceFontSubstitutes(const QString &family)
{
    QStringList substitutes { QLatin1String(EmojiFontLoader::familyName) };
    // Scripts of the offered languages that a Latin interface font usually lacks (Persian is Arabic script).
    static const char *const scripts[] = { "Arabic", "Hebrew", "Thai", "Devanagari" };
    const QStringList installed = QFontDatabase::families();
    for (const char *script : scripts) {
        const QString companion = family + QLatin1Char(' ') + QLatin1String(script);
        if (installed.contains(companion, Qt::CaseInsensitive))
            substitutes.append(companion);
    }
    return substitutes;
}

} // namespace moxil
