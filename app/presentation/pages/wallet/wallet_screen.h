#pragma once

// The wallet page (route "/wallet" and its sub-routes, or pushed on the right-hand panel): the balance card
// from the app-wide WalletBloc, two top-up packages paid in the browser, the advertisement placeholder and the
// transactions of one chosen month with their summary.
//
// The balance is reloaded when the page is shown and when the window becomes active again after the payment
// page was opened in the browser; never while drawing. "Buy" stays disabled while its request runs, and the
// payment address is opened only when it is https. A transactions reply for a period that is no longer
// selected is dropped.
//
// Object names: "walletScreen", "walletBalanceValue", "topupCard<coins>", "topupBuy<coins>", "watchAdRow",
// "walletMonthPicker", "walletYearPicker", "walletTransactionsSpinner", "walletTransactionsError",
// "walletNoTransactions", "walletTransactionsTable", "walletIncome", "walletExpense", "walletBalance".

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace moxil {

class TransactionsTableModel;
class WalletBloc;

class WalletScreen : public QWidget {
    Q_OBJECT

public:
    // `today` fixes the first period (tests); the current local date otherwise.
    explicit WalletScreen(QWidget *parent = nullptr, QDate today = QDate::currentDate());
    ~WalletScreen() override;

    int selectedYear() const { return m_selectedYear; }
    int selectedMonth() const { return m_selectedMonth; }
    bool isBuying() const { return m_buying; }
    bool isLoadingTransactions() const { return m_loading; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void renderBalance();
    void renderTransactions();
    void selectPeriod(int year, int month);
    void loadWallet();
    QCoro::Task<void> _loadTransactions();
    QCoro::Task<void> _buyCoins(std::int64_t coins);
    void _showAdStubDialog();

    int m_currentYear;
    int m_selectedYear;
    int m_selectedMonth;
    bool m_started = false;
    bool m_loading = true;
    bool m_buying = false;
    bool m_paymentOpened = false; // the browser shows the payment page; reload on return
    QString m_error;
    std::uint64_t m_loadGeneration = 0;

    QPointer<WalletBloc> m_wallet;
    QPointer<QWidget> m_watchedWindow;
    QLabel *m_balance = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
    QList<QPushButton *> m_buyButtons;
    QStackedWidget *m_transactionsArea = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QTableView *m_table = nullptr;
    TransactionsTableModel *m_model = nullptr;
    QLabel *m_income = nullptr;
    QLabel *m_expense = nullptr;
    QLabel *m_sum = nullptr;
    QList<QLabel *> m_summaryCaptions;
};

} // namespace moxil
