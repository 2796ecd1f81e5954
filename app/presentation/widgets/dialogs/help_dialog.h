#pragma once

// The explanatory help dialogs: a coloured header with an icon, a title and an intro, then a scrolling list
// of sections, each a tinted tile with its own icon and colour, and a "got it" button. The chat help and the
// points help are two instances of showHelpDialog.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace moxil {

struct HelpSection {
    QString icon; // a Material icon name
    QColor color; // opaque accent of the section
    QString title;
    QString body;

    bool operator==(const HelpSection &) const = default;
};

// Opens the dialog over the window of `context` and returns at once. The texts stay as given while it is
// open.
void showHelpDialog(QWidget *context, const QColor &accentColor, const QString &headerIcon, const QString &intro,
                    const QList<HelpSection> &sections, const QString &title);

// The help on chats, territory squares, attacks and costs.
void showChatHelpDialog(QWidget *context);
// The help on points on the map.
void showPointsHelpDialog(QWidget *context);

// The view of one section: a rounded tile filled with the section colour, more strongly in a dark theme.
class HelpSectionTile : public QWidget {
    Q_OBJECT

public:
    HelpSectionTile(const HelpSection &section, bool isDark, QWidget *parent = nullptr);

    const HelpSection &section() const { return m_section; }
    QColor fillColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HelpSection m_section;
    bool m_isDark;
};

} // namespace moxil
