#pragma once

// Small building blocks shared by the account, profile, reputation, wallet and notification pages: section
// titles, dividers, a centred error column with a retry button, a scrolling body and font helpers.

#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/pixel_font.h"

#include <QFont>
#include <QString>

#include <exception>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;
class QScrollArea;
class QWidget;

namespace moxil {

AppLocalizations currentTexts();

// A bold section title (18 px) that follows the interface language.
QLabel *sectionTitle(QWidget *parent, CatalogueText text, const QString &objectName = {});
// A thin horizontal divider in the outline colour.
QFrame *horizontalDivider(QWidget *parent);

// A centred column: a red error icon of `iconSize`, the message and, when `retryText` is set, a raised button
// (objectName `retryName`) that runs `onRetry`.
QWidget *errorColumn(QWidget *parent, const QString &objectName, int iconSize, const QString &message,
    CatalogueText retryText, const QString &retryName, std::function<void()> onRetry);
// A centred column holding only `child` (a spinner, a text).
QWidget *centredColumn(QWidget *parent, const QString &objectName, QWidget *child);

// A vertically scrolling area around `content` that fills the width.
QScrollArea *scrollingBody(QWidget *parent, QWidget *content, const QString &objectName);

// A failure's own text (UTF-8), or the generic error text when it has none.
QString failureString(const std::exception &error);

// The text of a failure as shown to the user: its first "Exception: " removed.
QString withoutExceptionPrefix(const QString &text);

// The base font at `pixelSize` with the colour-emoji family first, so symbols that a text font also has (the
// full moon) are drawn in colour.
QFont emojiFont(const QFont &base, int pixelSize);

// A grey used for secondary text that stays readable in the dark theme.
QColor secondaryTextColor();

} // namespace moxil
