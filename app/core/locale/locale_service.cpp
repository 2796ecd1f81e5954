/*
 * Implements the interface language choice. One LocaleService, kept for the whole process, holds
 * the current code. init chooses it from the stored preference or the platform locale name, and
 * setLocale stores and applies a user's choice. Both paths go through setCurrent, which updates a
 * GUI application's layout direction and emits localeChanged only on a real change.
 * platformLanguageCode reduces a locale name to a lowercase base code before the supported-list
 * check.
 */
#include "core/locale/locale_service.h"

#include "l10n/message_format.h"
#include "platform/preferences.h"

#include <QGuiApplication>
#include <QHash>
#include <QLocale>

namespace moxil {

namespace {

// Only a GUI application lays screens out; tools and tests run a QCoreApplication and are left alone.
void applyLayoutDirection(const QString &languageCode)
{
    // qobject_cast yields null for a plain QCoreApplication or when no application exists, so the
    // direction is left alone in those cases.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(LocaleService::layoutDirection(languageCode));
}

} // namespace

const QStringList &LocaleService::supportedLanguageCodes()
{
    // Built once on the first call. contains() on this list is case-sensitive.
    static const QStringList codes = {
        QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("zh"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("de"), QStringLiteral("tr"), QStringLiteral("uz"), QStringLiteral("it"), QStringLiteral("el"),
        QStringLiteral("pt"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he"), QStringLiteral("ja"),
        QStringLiteral("th"), QStringLiteral("vi"), QStringLiteral("id"), QStringLiteral("ms"), QStringLiteral("hi"),
        QStringLiteral("pl"), QStringLiteral("fi"), QStringLiteral("da"), QStringLiteral("nl"), QStringLiteral("no"),
    };
    return codes;
}

LocaleService *LocaleService::localeNotifier()
{
    // Lives for the whole process, like the language it publishes.
    static LocaleService *const instance = new LocaleService;
    return instance;
}

QString LocaleService::currentLanguageCode()
{
    return localeNotifier()->m_current;
}

QString LocaleService::platformLanguageCode(const QString &platformLocaleName)
{
    // Keeps the text before the first '_' or '-', then before any '.' or '@', in lowercase. For
    // example, "nb_NO.UTF-8" gives "nb", "de.UTF-8" gives "de" and "sr@latin" gives "sr".
    QString code = platformLocaleName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    code = code.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).toLower();
    static const QHash<QString, QString> replacements = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("nb"), QStringLiteral("no")},
        {QStringLiteral("nn"), QStringLiteral("no")},
    };
    // Codes without a mapping pass through unchanged. A mapped result such as "yi" still has to
    // pass init's supported-list check.
    return replacements.value(code, code);
}

bool LocaleService::isRightToLeft(const QString &languageCode)
{
    return l10n::isRightToLeft(languageCode);
}

Qt::LayoutDirection LocaleService::layoutDirection(const QString &languageCode)
{
    return isRightToLeft(languageCode) ? Qt::RightToLeft : Qt::LeftToRight;
}

void LocaleService::init()
{
    init(QLocale::system().name());
}

void LocaleService::init(const QString &platformLocaleName)
{
    // A stored code that is no longer supported is ignored, and the platform language is tried
    // next. If neither is supported, m_current keeps its value: "en" at start, or whatever was
    // chosen before.
    const std::optional<QString> stored = Preferences::getString(preferenceKey);
    const QString platform = platformLanguageCode(platformLocaleName);
    if (stored && supportedLanguageCodes().contains(*stored))
        localeNotifier()->setCurrent(*stored);
    else if (supportedLanguageCodes().contains(platform))
        localeNotifier()->setCurrent(platform);
    // Also when the language stays as it was: the application may have been created since it was chosen.
    applyLayoutDirection(currentLanguageCode());
}

void LocaleService::setLocale(const QString &languageCode)
{
    // An unsupported code returns before the preference is written, so this path never stores one.
    if (!supportedLanguageCodes().contains(languageCode))
        return;
    // Stored even when the code is already current; setCurrent then returns early and emits
    // nothing.
    Preferences::setString(preferenceKey, languageCode);
    localeNotifier()->setCurrent(languageCode);
}

void LocaleService::setCurrent(const QString &languageCode)
{
    // Because this early return also skips the direction update, init applies the direction
    // itself.
    if (m_current == languageCode)
        return;
    m_current = languageCode;
    // The direction is set before the signal, so slots that retranslate already see the final
    // layout direction.
    applyLayoutDirection(languageCode);
    emit localeChanged(languageCode);
}

} // namespace moxil
