#pragma once

// The card at the bottom of the main map for the tapped point or chat: a short handle bar, the picture,
// the title (bold, one line), an optional subtitle (at most two lines) and extra line, and a filled button.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace moxil {

class _InfoPanel : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `leading`.
    _InfoPanel(QWidget *leading, const QString &title, const std::optional<QString> &subtitle,
        const std::optional<QString> &extra, const QString &actionLabel, std::function<void()> action,
        QWidget *parent = nullptr);

    QPushButton *actionButton() const { return m_action; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_action;
};

} // namespace moxil
