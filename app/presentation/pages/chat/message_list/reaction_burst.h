#pragma once

// The emoji that pops up over the window when the user adds a reaction: 72 px, centred horizontally and a
// little below the middle, growing past full size, settling, then rising and fading out over 850 ms. It lets
// all input through and deletes itself at the end; several may run at once.

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace moxil {

class ReactionBurst : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 850;

    // Covers `host` (normally the window) and starts at once.
    ReactionBurst(const QString &emoji, QWidget *host);

    // The animated values at progress t (0..1).
    static qreal scaleAt(qreal t);
    static qreal opacityAt(qreal t);
    static qreal translateYAt(qreal t);

    qreal progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_emoji;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};

} // namespace moxil
