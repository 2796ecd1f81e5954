#pragma once

// The own reputation ("/profile/reputation", or on the right-hand panel): the gauge with the score of the
// ProfileBloc above the page (100 until it loads), the day-by-day chart built from the reputation events, and
// the events themselves, all in one scrolling list. The events load once, with a retry after a failure.
//
// Object names: "reputationPage", "reputationSpinner", "reputationError", "reputationRetry",
// "reputationList", "reputationHeader", "reputationAverage", "reputationTrend".

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace moxil {

class ProfileBloc;
class ReputationEventsModel;
class ReputationMeter;

class ReputationPage : public QWidget {
    Q_OBJECT

public:
    explicit ReputationPage(QWidget *parent = nullptr);

    ReputationEventsModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    int shownScore() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    void renderScore();
    void buildHeader();

    QPointer<ProfileBloc> m_bloc;
    bool m_started = false;
    nlohmann::json m_events;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_errorHost = nullptr;
    QWidget *m_errorBox = nullptr;
    QListView *m_list = nullptr;
    ReputationEventsModel *m_model = nullptr;
    QWidget *m_header = nullptr;
    ReputationMeter *m_meter = nullptr;
    QLabel *m_average = nullptr;
    QVBoxLayout *m_chartHost = nullptr;
};

} // namespace moxil
