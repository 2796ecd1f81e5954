#pragma once

// Where the texts on screen come from, for the sweep tests: every visible text must be a text of the catalogue
// in the current language (its arguments filled with anything), user or demo data, or a mix of those.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QWidget;

namespace moxil::devserver {
class DemoWorld;
}

namespace moxil::test {

struct VisibleText {
    const QWidget *widget = nullptr;
    QString text;
};

// The texts a user reads in the window: visible labels (rich text as plain text), button texts and the
// placeholders of empty text fields. Typed field contents are the user's and are left out.
QList<VisibleText> visibleTexts(const QWidget &window);

// Every text of the demo world, as the server sends it: names, descriptions, messages, bios, usernames (also
// with "@"), tags, notifications, transactions, events.
QStringList demoDataTexts(devserver::DemoWorld &world);

class CatalogueTexts {
public:
    // The catalogue of one language, read from the embedded translation source.
    explicit CatalogueTexts(const QString &languageCode);

    // Whether `text` is made of this language's catalogue texts (arguments filled with anything), the
    // `data` texts (also cut short), numbers, dates in this language, punctuation and emoji only.
    bool explains(const QString &text, const QStringList &data) const;

    qsizetype size() const { return m_pieces.size(); }

private:
    bool explainsInOrder(
        const QString &text, const QStringList &data, std::initializer_list<const QStringList *> order) const;

    QStringList m_pieces; // literal runs of the messages, longest first
    QStringList m_dateWords; // month and day names of the language
};

// The texts of visibleTexts(window) that `catalogue` does not explain, each with the widget that shows it.
QStringList uncataloguedTexts(const QWidget &window, const CatalogueTexts &catalogue, const QStringList &data);

} // namespace moxil::test
