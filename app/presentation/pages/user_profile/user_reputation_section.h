#pragma once

// The reputation part of another user's profile: the overall gauge and four months of history, and, when the
// page was opened from a chat, a second tab with the user's reputation in that chat. Loads once; a failure
// ends the loading and shows the gauges at 100 without history. A history entry whose date cannot be read is
// left out.
//
// Object names: "userReputationSection", "userReputationSpinner", "userReputationTabs",
// "userReputationOverall", "userReputationChat".

#include "presentation/widgets/reputation/reputation_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace moxil {

class ReputationMeter;

class UserReputationSection : public QWidget {
    Q_OBJECT

public:
    UserReputationSection(
        std::int64_t userId, std::optional<QString> chatId, std::optional<QString> chatName, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    std::optional<int> globalScore() const { return m_globalScore; }
    std::optional<int> chatScore() const { return m_chatScore; }
    const QList<ReputationDataPoint> &history() const { return m_history; }

    // The tab title for a chat name: up to 14 characters whole, else the first 12 and "…".
    static QString shortChatName(const std::optional<QString> &chatName, const QString &fallback);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _load();
    void render();
    QWidget *overallContent();
    QWidget *chatContent();

    std::int64_t m_userId;
    std::optional<QString> m_chatId;
    std::optional<QString> m_chatName;
    bool m_loading = true;
    std::optional<int> m_globalScore;
    std::optional<int> m_chatScore;
    QList<ReputationDataPoint> m_history;
    QVBoxLayout *m_layout = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_contents = nullptr;
};

} // namespace moxil
