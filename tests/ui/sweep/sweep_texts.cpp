#include "ui/sweep/sweep_texts.h"

#include "demo_world.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>

namespace moxil::test {

namespace {

// Texts in no language, shown as they are: the product's name and site, version numbers.
const QStringList languageFreeTexts = { QStringLiteral("Moxil"), QStringLiteral("moxil.app") };
const QRegularExpression versionNumber(QStringLiteral("\\bv\\d+(\\.\\d+)*\\b"));

// Demo data the dev server's routes answer with outside its world (demo_routes_*.cpp): the other sessions'
// devices and systems, reserved and suggested usernames.
const QStringList routeDemoData = { QStringLiteral("Pixel 8"), QStringLiteral("iPhone"), QStringLiteral("Windows"),
    QStringLiteral("Linux"), QStringLiteral("Android"), QStringLiteral("iOS"), QStringLiteral("@tallinn_walker"),
    QStringLiteral("@oldtown_tln"), QStringLiteral("@demo_fox") };

bool hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Direction marks and isolates the formatter and the layout add, line breaks, and the ellipsis of a cut text go;
// case does not count (headers may be shown in capitals).
QString normalised(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C || u == 0x202A
            || u == 0x202B || u == 0x202C || u == 0x202D || u == 0x202E || u == 0x00AD)
            continue;
        out += (u == '\n' || u == 0x2029 || u == 0x00A0) ? QChar(u' ') : c;
    }
    return out.toCaseFolded();
}

// Replaces each occurrence of `piece` in `text` that is not part of a longer word by a separator.
void removeWhole(QString &text, const QString &piece)
{
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    qsizetype at = 0;
    while ((at = text.indexOf(piece, at)) >= 0) {
        const qsizetype end = at + piece.size();
        const bool startsWord = at == 0 || !wordChar(text[at - 1]) || !wordChar(piece.front());
        const bool endsWord = end >= text.size() || !wordChar(text[end]) || !wordChar(piece.back());
        if (startsWord && endsWord) {
            text.replace(at, piece.size(), QChar(0x1F));
            ++at;
        } else {
            at += 1;
        }
    }
}

void sortLongestFirst(QStringList &texts)
{
    texts.removeDuplicates();
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

// The literal runs of an ICU message: the text between arguments, and inside the forms of a plural or select
// ("#" stands for the count there). "''" is a quote.
void collectPieces(const QString &message, bool inForm, QStringList &into)
{
    QString run;
    const auto flush = [&] {
        static const QRegularExpression edges(QStringLiteral("^[\\s\\p{P}\\p{S}]+|[\\s\\p{P}\\p{S}]+$"));
        const QString piece = run.trimmed();
        if (piece.size() >= 2 && hasLetter(piece)) {
            into << piece;
            // Also without its quotes, "@" or colon: a page may show those apart from the text.
            const QString bare = QString(piece).remove(edges);
            if (bare != piece && bare.size() >= 2)
                into << bare;
        }
        run.clear();
    };
    for (qsizetype i = 0; i < message.size(); ++i) {
        const QChar c = message[i];
        if (c == QLatin1Char('{')) {
            flush();
            int depth = 1;
            qsizetype end = i + 1;
            while (end < message.size() && depth > 0) {
                if (message[end] == QLatin1Char('{'))
                    ++depth;
                else if (message[end] == QLatin1Char('}'))
                    --depth;
                ++end;
            }
            const QString inner = message.mid(i + 1, end - i - 2);
            // "{0}" is an argument; "{0, plural, one {...} other {...}}" holds forms to read.
            const QStringList head = inner.section(QLatin1Char('{'), 0, 0).split(QLatin1Char(','));
            if (head.size() >= 3) {
                qsizetype at = inner.indexOf(QLatin1Char('{'));
                while (at >= 0 && at < inner.size()) {
                    int formDepth = 1;
                    qsizetype close = at + 1;
                    while (close < inner.size() && formDepth > 0) {
                        if (inner[close] == QLatin1Char('{'))
                            ++formDepth;
                        else if (inner[close] == QLatin1Char('}'))
                            --formDepth;
                        ++close;
                    }
                    collectPieces(inner.mid(at + 1, close - at - 2), true, into);
                    at = inner.indexOf(QLatin1Char('{'), close);
                }
            }
            i = end - 1;
        } else if (inForm && c == QLatin1Char('#')) {
            flush();
        } else if (c == QLatin1Char('\'') && i + 1 < message.size() && message[i + 1] == QLatin1Char('\'')) {
            run += c;
            ++i;
        } else {
            run += c;
        }
    }
    flush();
}

void collectJsonTexts(const nlohmann::json &value, QStringList &into)
{
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (hasLetter(text)) {
            into << text;
            // A description or message may be shown line by line.
            for (const QString &line : text.split(QLatin1Char('\n')))
                into << line.trimmed();
            // JSON inside a text (a system message's payload).
            if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
                const nlohmann::json inner = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
                if (!inner.is_discarded())
                    collectJsonTexts(inner, into);
            }
        }
    } else if (value.is_object() || value.is_array()) {
        for (const auto &item : value)
            collectJsonTexts(item, into);
    }
}

void addText(const QWidget *widget, QString text, QList<VisibleText> &into)
{
    text = text.trimmed();
    if (!text.isEmpty())
        into << VisibleText { widget, text };
}

void collectVisible(const QWidget &root, QList<VisibleText> &into)
{
    QList<const QWidget *> widgets = { &root };
    for (const QWidget *child : root.findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible() || (widget != &root && widget->isWindow()))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            addText(widget, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text(), into);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            QString text = button->text();
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
            addText(widget, text.replace(QChar(1), QLatin1Char('&')), into);
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            if (field->text().isEmpty())
                addText(widget, field->placeholderText(), into);
        } else if (const auto *edit = qobject_cast<const QTextEdit *>(widget)) {
            if (edit->document()->isEmpty())
                addText(widget, edit->placeholderText(), into);
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            if (plain->document()->isEmpty())
                addText(widget, plain->placeholderText(), into);
        }
    }
}

} // namespace

QList<VisibleText> visibleTexts(const QWidget &window)
{
    QList<VisibleText> texts;
    collectVisible(window, texts);
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && qobject_cast<const QDialog *>(top))
            collectVisible(*top, texts);
    }
    return texts;
}

QStringList demoDataTexts(devserver::DemoWorld &world)
{
    QStringList texts;
    QSet<qint64> people;
    for (const devserver::DemoChat &chat : world.chats()) {
        collectJsonTexts(world.chatJson(chat, world.demoUserId()), texts);
        for (const devserver::DemoMessage &message : world.messages(chat.id))
            collectJsonTexts(world.messageJson(message), texts);
        for (const devserver::DemoMember &member : chat.members)
            people.insert(member.userId);
    }
    people.insert(world.demoUserId());
    for (qint64 id : people) {
        const nlohmann::json user = world.userJson(id);
        collectJsonTexts(user, texts);
        if (user.contains("username") && user["username"].is_string())
            texts << QLatin1Char('@') + QString::fromStdString(user["username"].get<std::string>());
    }
    for (const devserver::DemoPoint &point : world.points())
        collectJsonTexts(world.pointJson(point, world.demoUserId()), texts);
    for (const nlohmann::json &item : world.notifications())
        collectJsonTexts(item, texts);
    for (const nlohmann::json &item : world.transactions())
        collectJsonTexts(item, texts);
    for (const nlohmann::json &item : world.events())
        collectJsonTexts(item, texts);
    texts << QString::fromLatin1(devserver::DemoWorld::demoEmail) << QString::fromLatin1(devserver::DemoWorld::demoName);
    texts << languageFreeTexts << routeDemoData;
    for (QString &text : texts)
        text = normalised(text).trimmed();
    texts.removeIf([](const QString &text) { return text.size() < 2; });
    sortLongestFirst(texts);
    return texts;
}

CatalogueTexts::CatalogueTexts(const QString &languageCode)
{
    QFile file(QStringLiteral(":/l10n/messages_%1.json").arg(languageCode));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject messages = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = messages.begin(); it != messages.end(); ++it)
            collectPieces(it.value().toString(), false, m_pieces);
    }
    for (QString &piece : m_pieces)
        piece = normalised(piece);
    sortLongestFirst(m_pieces);

    const QLocale locale(languageCode);
    for (int i = 1; i <= 12; ++i) {
        for (QLocale::FormatType format : { QLocale::LongFormat, QLocale::ShortFormat }) {
            m_dateWords << locale.monthName(i, format) << locale.standaloneMonthName(i, format);
            if (i <= 7)
                m_dateWords << locale.dayName(i, format) << locale.standaloneDayName(i, format);
        }
    }
    m_dateWords << locale.amText() << locale.pmText();
    for (QString &word : m_dateWords)
        word = normalised(word);
    m_dateWords.removeIf([](const QString &word) { return !hasLetter(word); });
    sortLongestFirst(m_dateWords);
}

bool CatalogueTexts::explains(const QString &text, const QStringList &data) const
{
    // Catalogue texts then data, or data then catalogue texts (a short catalogue word may sit inside a data text
    // such as opening hours); date words last. Each only as whole words, so that a short piece does not eat the
    // middle of a longer word.
    return explainsInOrder(text, data, { &m_pieces, &data, &m_dateWords })
        || explainsInOrder(text, data, { &data, &m_pieces, &m_dateWords });
}

bool CatalogueTexts::explainsInOrder(
    const QString &text, const QStringList &data, std::initializer_list<const QStringList *> order) const
{
    QString rest = normalised(text);
    rest.replace(versionNumber, QStringLiteral("\x1F"));
    for (const QStringList *known : order) {
        if (!hasLetter(rest))
            return true;
        for (const QString &piece : *known)
            removeWhole(rest, piece);
    }
    // What is left may be data cut short where it was cut ("Good morning, neighb…" or "…ning, neighbours"): a part
    // that an ellipsis ends must begin a data text, one that an ellipsis starts must end one. Nothing else passes,
    // so an English word that merely occurs inside some demo text does not.
    static const QRegularExpression edges(QStringLiteral("^[\\s\\p{P}\\p{S}\\d]+|[\\s\\p{P}\\p{S}\\d]+$"));
    static const QRegularExpression cutAtEnd(QStringLiteral("(\u2026|\\.\\.\\.)\\s*$"));
    static const QRegularExpression cutAtStart(QStringLiteral("^\\s*(\u2026|\\.\\.\\.)"));
    for (const QString &piece : rest.split(QChar(0x1F))) {
        QString part = piece;
        part.remove(edges);
        if (!hasLetter(part))
            continue;
        const bool endCut = cutAtEnd.match(piece).hasMatch();
        const bool startCut = cutAtStart.match(piece).hasMatch();
        const bool cutData = std::any_of(data.begin(), data.end(), [&](const QString &d) {
            return (endCut && d.startsWith(part)) || (startCut && d.endsWith(part));
        });
        if (!cutData)
            return false;
    }
    return true;
}

QStringList uncataloguedTexts(const QWidget &window, const CatalogueTexts &catalogue, const QStringList &data)
{
    QStringList faults;
    for (const VisibleText &shown : visibleTexts(window)) {
        if (!catalogue.explains(shown.text, data))
            faults << QStringLiteral("\"%1\" (%2)").arg(shown.text, QString::fromLatin1(shown.widget->metaObject()->className()) + QLatin1Char('#') + shown.widget->objectName());
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace moxil::test
