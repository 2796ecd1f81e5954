#pragma once

// The universal search's results under the search field: a spinner while the search runs, the failure with a
// retry button, "nothing found" for an empty answer, else the grouped hits. Clicking a hit opens it: a chat
// or a message's chat (in the right-hand panel on a wide window, else its route), a person's profile or a
// point.

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace moxil {

class ProgressIndicator;
class SearchResultsModel;
class UniversalSearchController;

class SearchResultsView : public QWidget {
    Q_OBJECT

public:
    explicit SearchResultsView(UniversalSearchController *controller, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    SearchResultsModel *model() const { return m_model; }
    // The page shown now: "spinner", "error", "nothing" or "results".
    QString shownPage() const;
    // Opens the hit of `row` as a click does.
    void activateRow(int row);

private:
    void render();
    void retranslate();
    bool event(QEvent *event) override;

    UniversalSearchController *m_controller;
    QStackedWidget *m_stack;
    ProgressIndicator *m_spinner;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QPushButton *m_retry;
    QLabel *m_nothing;
    QListView *m_list;
    SearchResultsModel *m_model;
};

} // namespace moxil
