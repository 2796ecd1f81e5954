#pragma once

// The banner over the message list that shows one of the chat's pinned messages (newest first): a pin mark,
// the message's body on one line, and with two or more pinned messages an arrow that steps to the next
// older one and back round to the newest. A click elsewhere on the banner asks to show that message. A new
// index slides its text in from above (250 ms).
//
// Object names: "pinnedBanner", "pinnedBannerText", "pinnedBannerNext".

#include "domain/entities/message.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace moxil {

class PinnedBanner : public QWidget {
    Q_OBJECT

public:
    explicit PinnedBanner(QWidget *parent = nullptr);

    // `index` is clamped to the list; the banner hides itself for an empty list.
    void setPinned(const QList<Message> &pinnedNewestFirst, int index);
    int shownIndex() const { return m_index; }
    QString shownMessageId() const;
    QString shownText() const;

signals:
    void messageClicked(const QString &messageId);
    void nextRequested();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Message> m_pinned;
    int m_index = 0;
    QLabel *m_text = nullptr;
    QToolButton *m_next = nullptr;
    QVariantAnimation *m_slide = nullptr;
};

} // namespace moxil
