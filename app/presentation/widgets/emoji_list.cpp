/*
 * Reads the emoji list resource once into an ordered list and a text-to-position index; all() and
 * indexOf() both serve from that single shared instance.
 */
#include "presentation/widgets/emoji_list.h"

#include <QDebug>
#include <QFile>
#include <QHash>

namespace moxil {

namespace {

struct Loaded {
    QStringList list;
    QHash<QString, int> index;

    Loaded()
    {
        QFile file(QStringLiteral(":/assets/emoji_list.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "EmojiList: the emoji list resource is missing";
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QString entry = line.trimmed();
            // Trimming drops carriage returns and blank lines; a repeated entry keeps its first
            // position, so the index and the list stay in step.
            if (entry.isEmpty() || index.contains(entry))
                continue;
            index.insert(entry, list.size());
            list.append(entry);
        }
    }
};

const Loaded &loaded()
{
    static const Loaded instance;
    return instance;
}

} // namespace

const QStringList &EmojiList::all()
{
    return loaded().list;
}

int EmojiList::indexOf(const QString &emoji)
{
    return loaded().index.value(emoji, -1);
}

} // namespace moxil
