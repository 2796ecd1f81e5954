#pragma once

// The points of one chat (route "/points?chatId=..."): cards with a category icon, the description, the
// position, the rating and the number of check-ins. A click on a card pushes the point's details, the
// floating add button pushes the point creation page, the app bar's help button opens the points help.
// The screen makes its own PointsBloc from the registry's PointsUsecase and loads at once.
//
// Object names: "pointsListScreen", "pointsListHelp", "pointsListAdd", "pointsListSpinner", "pointsListError",
// "pointsListErrorText", "pointsListRetry", "pointsListEmpty", "pointsListView", "pointsListUnknown".

#include "presentation/bloc/points_list/points_bloc.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace moxil {

class PointsListModel;
class PageAppBar;

class PointsListScreen : public QWidget {
    Q_OBJECT

public:
    // From the registry's PointsUsecase.
    explicit PointsListScreen(QString chatId, QWidget *parent = nullptr);
    PointsListScreen(QString chatId, std::shared_ptr<PointsUsecase> usecase, QWidget *parent = nullptr);
    ~PointsListScreen() override;

    const QString &chatId() const { return m_chatId; }
    PointsBloc *bloc() const { return m_bloc; }
    QListView *listView() const { return m_list; }
    PointsListModel *model() const { return m_model; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void render();
    void placeAddButton();

    QString m_chatId;
    PointsBloc *m_bloc = nullptr;
    PageAppBar *m_bar = nullptr;
    QWidget *m_help = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerBox = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
    QListView *m_list = nullptr;
    PointsListModel *m_model = nullptr;
    QLabel *m_unknown = nullptr;
    QWidget *m_add = nullptr;
};

} // namespace moxil
