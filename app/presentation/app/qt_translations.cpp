/*
 * Keeps at most one Qt catalogue installed, tracked by a function-local QPointer, so each call
 * removes and deletes the previous catalogue before it loads the next.
 */
#include "presentation/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace moxil {

bool useQtTranslations(const QString &languageCode)
{
    static QPointer<QTranslator> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;

    bool changed = false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        changed = true;
    }
    auto *translator = new QTranslator(app);
    // QTranslator tries "qtbase_pt_BR", then "qtbase_pt", ... for the locale, so "pt" and "zh" find theirs.
    if (translator->load(QLocale(languageCode), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
        changed = true;
    } else {
        delete translator;
    }
    // Also true when the old catalogue was only removed and no new one loaded, since that removal
    // already changed Qt's texts.
    return changed;
}

} // namespace moxil
