#pragma once

// Which of the supported interface languages a requested locale gets: the first supported code whose language
// equals the requested one, comparing language codes only (country and script ignored) in their canonical
// form, so retired subtags ("iw", "in", "ji", "jw", "mo", ...) match their current codes; English otherwise.

#include <QString>
#include <QStringList>

#include <optional>

namespace moxil {

QString resolveLocale(const std::optional<QString> &requested, const QStringList &supported);

// The canonical language subtag of a locale name ("iw_IL" -> "he", "pt-BR" -> "pt"); empty when none.
QString canonicalLanguage(const QString &localeName);

} // namespace moxil
