#pragma once

// The first tab of the chats list: the universal search field on top; below it the chat list drawn from the
// ChatsListBloc (a spinner while loading, the error with a retry, the empty view, or one painted row per
// chat), or the search results once the query has two characters or more.

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace moxil {

class ChatItemDelegate;
class ChatsListBloc;
class ChatsListModel;
class SearchResultsView;
class UniversalSearchBar;
class UniversalSearchController;

class ChatsTab : public QWidget {
    Q_OBJECT

public:
    // `search` may be null: the tab then searches over the registry's client and cache.
    ChatsTab(ChatsListBloc *bloc, UniversalSearchController *search = nullptr, QWidget *parent = nullptr);

    UniversalSearchBar *searchBar() const { return m_searchBar; }
    UniversalSearchController *searchController() const { return m_search; }
    SearchResultsView *resultsView() const { return m_results; }
    QListView *listView() const { return m_list; }
    ChatsListModel *model() const { return m_model; }
    ChatItemDelegate *delegate() const { return m_delegate; }
    // "spinner", "error", "empty", "list" or "search".
    QString shownPage() const;
    void openRow(int row);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void renderBloc();
    void renderSearch();
    void updateSelection();

    ChatsListBloc *m_bloc;
    UniversalSearchController *m_search;
    UniversalSearchBar *m_searchBar;
    QStackedWidget *m_stack;
    QLabel *m_errorText;
    QPushButton *m_retry;
    QLabel *m_emptyTitle;
    QLabel *m_emptySubtitle;
    QListView *m_list;
    ChatsListModel *m_model;
    ChatItemDelegate *m_delegate;
    SearchResultsView *m_results;
};

} // namespace moxil
