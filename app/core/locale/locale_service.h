#pragma once

// The interface language: one of 25 language codes, chosen at start-up from the stored preference
// "app_locale" or else the platform language, and changed by setLocale. The current value is published
// through localeChanged on the single LocaleService object, so open screens can retranslate. Under a
// right-to-left language (Hebrew, Persian, Arabic) a running GUI application lays its screens out mirrored.

#include <QObject>
#include <QString>
#include <QStringList>

namespace moxil {

class LocaleService : public QObject {
    Q_OBJECT

public:
    // The 25 offered codes, in the order the language choice shows them.
    static const QStringList &supportedLanguageCodes();

    // The object that publishes the current language (connect to localeChanged with a context object).
    static LocaleService *localeNotifier();
    // The current interface language; "en" until init or setLocale chooses another.
    static QString currentLanguageCode();

    // Chooses the language once at start-up: a stored supported "app_locale" wins, else the platform
    // language (QLocale::system(), retired codes "iw", "in" and Norwegian "nb"/"nn" mapped to "he", "id",
    // "no") when it is supported; otherwise the language stays as it is. Never writes the preference.
    static void init();
    // The same with the platform's locale name given ("fr_FR", "iw", "nb-NO").
    static void init(const QString &platformLocaleName);

    // Stores a supported code under "app_locale" and makes it current; localeChanged is emitted only when
    // the language actually changes. Any other code (also a supported one in capitals) does nothing.
    static void setLocale(const QString &languageCode);

    // Whether a language is written right to left, and the layout direction the interface takes under it.
    static bool isRightToLeft(const QString &languageCode);
    static bool isRightToLeft() { return isRightToLeft(currentLanguageCode()); }
    static Qt::LayoutDirection layoutDirection(const QString &languageCode);

    // The language code of a platform locale name, with retired and Norwegian codes mapped.
    static QString platformLanguageCode(const QString &platformLocaleName);

    static inline const QString preferenceKey = QStringLiteral("app_locale");

signals:
    void localeChanged(const QString &languageCode);

private:
    LocaleService() = default;
    void setCurrent(const QString &languageCode);

    QString m_current = QStringLiteral("en");
};

} // namespace moxil
