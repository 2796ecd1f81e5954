#pragma once

// The body of a page that loads one list and shows it whole (the login sessions, the blocked users): a
// spinner while a load runs, a centred error with a retry button, the page's own empty-list widget, or the
// rows in a scrolling column with thin dividers between them.
//
// The rows and the error are built by the page from the current language and theme, so the body builds them
// again after a language change or a theme switch (keeping the scroll position).
//
// The body runs the page's loads and keeps their state (loading, the error text). Only the newest load may
// end one: a retry racing an earlier reload never ends with the earlier list. A failed load keeps the rows
// the page holds, to be shown again by the next successful one.
//
// Object names, from the page's prefix: "<prefix>Loading" and "<prefix>Spinner", "<prefix>Error" (its text
// "<prefix>ErrorMessage") and "<prefix>Retry", "<prefix>Scroll"; the empty widget keeps its own.

#include "presentation/pages/profile/page_parts.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace moxil {

class ListStateBody : public QStackedWidget {
    Q_OBJECT

public:
    using Rows = std::function<QList<QWidget *>()>;

    // `empty` (owned) is shown for an empty list; `rows` builds the rows from the page's list (the body owns
    // them from then on); `retryText` labels the error's button, which runs `onRetry`.
    ListStateBody(const QString &prefix, QWidget *empty, Rows rows, CatalogueText retryText,
        std::function<void()> onRetry, QWidget *parent = nullptr);

    // How a failure's text is shown (by default as it stands).
    void setErrorText(std::function<QString(const QString &failure)> format) { m_formatError = std::move(format); }
    // The margins around the rows.
    void setListMargins(int left, int top, int right, int bottom);

    bool isLoading() const { return m_loading; }
    // The failure of the last load, empty after a success or while loading.
    const QString &error() const { return m_error; }

    // Shows the spinner, runs `request()` and gives its value when this is still the newest load and it
    // succeeded; the caller stores the value and calls refresh(). A failure is shown at once; a load that a
    // newer one overtook, or whose body has gone, gives nothing and shows nothing.
    template<typename Request>
    auto load(Request request) -> QCoro::Task<std::optional<typename decltype(request())::value_type>>;

    // Shows, the first that applies: the spinner while loading; the error; the empty widget when the rows
    // are none; else the rows, replacing the earlier ones.
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    // refresh(), keeping the list's scroll position.
    void rebuild();

    std::uint64_t beginLoad();
    // True when `ticket` is still the newest load; then ends it with `failure` (empty on success).
    bool endLoad(std::uint64_t ticket, const QString &failure);

    QString m_prefix;
    Rows m_rows;
    CatalogueText m_retryText;
    std::function<void()> m_onRetry;
    std::function<QString(const QString &)> m_formatError;
    bool m_loading = true;
    QString m_error;
    std::uint64_t m_ticket = 0;
    QWidget *m_errorBox = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QVBoxLayout *m_errorHost = nullptr;
    QScrollArea *m_scroll = nullptr;
};

template<typename Request>
auto ListStateBody::load(Request request) -> QCoro::Task<std::optional<typename decltype(request())::value_type>>
{
    using Value = typename decltype(request())::value_type;
    QPointer<ListStateBody> alive(this);
    const std::uint64_t ticket = beginLoad();
    std::optional<Value> value;
    QString failure;
    try {
        value = co_await request();
    } catch (const std::exception &e) {
        failure = failureString(e);
    }
    if (!alive || !endLoad(ticket, failure))
        co_return std::nullopt;
    co_return value;
}

} // namespace moxil
