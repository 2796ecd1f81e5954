/*
 * Builds the wallet screen: a balance card fed by the WalletBloc's state, one card per top-up
 * package that requests a Robokassa payment address and opens it in the browser, an ad card that
 * only shows a dialog, and the transactions of a chosen month and year. The transactions sit in a
 * stacked area whose pages are loading, error, empty and table, chosen by renderTransactions()
 * from m_loading, m_error and the model. The bloc and the window are hooked on show; transactions
 * load on the first show and on each period change, with a generation counter dropping replies
 * that were overtaken. After a payment page is opened, the next activation of the window reloads
 * the wallet, and a language change goes through retranslate().
 */
#include "presentation/pages/wallet/wallet_screen.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/background_task.h"
#include "domain/usecases/wallet_usecase.h"
#include "platform/url_launcher.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/pages/profile/clickable_card.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/pages/wallet/transactions_table_model.h"
#include "presentation/pages/wallet/wallet_rules.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace moxil {

namespace {

const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBalanceBlue(0x1E, 0x88, 0xE5);

using MonthText = QString (AppLocalizations::*)() const;
// Index i holds month i + 1; retranslate() names combo item i from entry i, matching the order the
// month picker's items are added in.
const MonthText kMonths[12] = {
    &AppLocalizations::monthJanuary,
    &AppLocalizations::monthFebruary,
    &AppLocalizations::monthMarch,
    &AppLocalizations::monthApril,
    &AppLocalizations::monthMay,
    &AppLocalizations::monthJune,
    &AppLocalizations::monthJuly,
    &AppLocalizations::monthAugust,
    &AppLocalizations::monthSeptember,
    &AppLocalizations::monthOctober,
    &AppLocalizations::monthNovember,
    &AppLocalizations::monthDecember,
};

void setTextColor(QLabel *label, const QColor &color)
{
    // The colour is set through the palette's WindowText role, so the label keeps any style sheet
    // it has.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A caption in the theme's secondary text colour, following a theme switch.
void keepSecondaryText(QLabel *label)
{
    keepThemed(label, [label] { setTextColor(label, secondaryTextColor()); });
}

// The arrow that points onwards in the reading direction, in the secondary text colour.
void paintForwardArrow(QLabel *arrow)
{
    // The icon and its colour are picked when this runs, so it is repeated on a theme switch and
    // again from retranslate(), which also catches a change of reading direction.
    arrow->setPixmap(materialPixmap(arrow->layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_back_ios")
                                                                                 : QStringLiteral("arrow_forward_ios"),
        secondaryTextColor(), 16, arrow->devicePixelRatioF()));
}

QLabel *captionedPicker(QWidget *parent, QComboBox *combo, QVBoxLayout **columnOut)
{
    // The caption starts empty and the column has no parent: the caller fills the text and must
    // add the column returned through columnOut to its own layout.
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *caption = new QLabel(parent);
    setFontPx(caption, 12);
    keepSecondaryText(caption);
    column->addWidget(caption);
    column->addWidget(combo);
    *columnOut = column;
    return caption;
}

} // namespace

// `today` fixes the years the picker offers and the month and year selected at first.
WalletScreen::WalletScreen(QWidget *parent, QDate today)
    : QWidget(parent)
    , m_currentYear(today.year())
    , m_selectedYear(today.year())
    , m_selectedMonth(today.month())
{
    setObjectName(QStringLiteral("walletScreen"));
    setAutoFillBackground(true);

    auto *bar = new PageAppBar(&AppLocalizations::walletTitle, QStringLiteral("wallet"), this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Balance card.
    auto *balanceCard = new ClickableCard(content, 16);
    balanceCard->setObjectName(QStringLiteral("walletBalanceCard"));
    balanceCard->setClickable(false);
    balanceCard->setBackground(kBalanceBlue);
    auto *balanceRow = new QHBoxLayout(balanceCard);
    balanceRow->setContentsMargins(20, 20, 20, 20);
    balanceRow->setSpacing(12);
    auto *moon = new QLabel(QStringLiteral("🌕"), balanceCard);
    moon->setFont(emojiFont(moon->font(), 32));
    balanceRow->addWidget(moon);
    auto *balanceColumn = new QVBoxLayout;
    balanceColumn->setSpacing(2);
    auto *balanceCaption = new QLabel(balanceCard);
    setFontPx(balanceCaption, 13);
    // White at alpha 178 of 255, a softer shade under the bold white balance.
    setTextColor(balanceCaption, QColor(255, 255, 255, 178));
    keepTranslated(balanceCaption, [balanceCaption] { balanceCaption->setText(currentTexts().tolvensBalance()); });
    // Filled by renderBalance(), which shows "–" until the bloc holds a loaded wallet.
    m_balance = new QLabel(balanceCard);
    m_balance->setObjectName(QStringLiteral("walletBalanceValue"));
    setFontPx(m_balance, 28, QFont::Bold);
    setTextColor(m_balance, Qt::white);
    balanceColumn->addWidget(balanceCaption);
    balanceColumn->addWidget(m_balance);
    balanceRow->addLayout(balanceColumn, 1);
    column->addWidget(balanceCard);

    // Top-up packages.
    column->addWidget(sectionTitle(content, &AppLocalizations::buyTolvensSection));
    for (const TopupPackage &package : topupPackages()) {
        auto *card = new ClickableCard(content);
        // Object names carry the coin count, for example "topupCard100" and "topupBuy300".
        card->setObjectName(QStringLiteral("topupCard%1").arg(package.coins));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(16);
        auto *coin = new QLabel(card);
        coin->setPixmap(
            materialPixmap(QStringLiteral("monetization_on"), QColor(0xFF, 0xC1, 0x07), 36, devicePixelRatioF()));
        row->addWidget(coin);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *coins = new QLabel(card);
        setFontPx(coins, 16, QFont::Bold);
        // The count is captured by value, so each card keeps its own number across later
        // retranslations.
        keepTranslated(coins, [coins, n = package.coins] { coins->setText(currentTexts().coinsCount(n)); });
        auto *price = new QLabel(package.price, card);
        setFontPx(price, 14);
        keepSecondaryText(price);
        texts->addWidget(coins);
        texts->addWidget(price);
        row->addLayout(texts, 1);
        auto *buy = new QPushButton(card);
        buy->setObjectName(QStringLiteral("topupBuy%1").arg(package.coins));
        buy->setCursor(Qt::PointingHandCursor);
        keepTranslated(buy, [buy] { buy->setText(currentTexts().buyButton()); });
        row->addWidget(buy);
        m_buyButtons << buy;
        const std::int64_t n = package.coins;
        // The card and its button share this handler. The buttons are disabled during a purchase
        // but the cards are not, so m_buying is what stops a second request from starting while
        // one is running.
        auto start = [this, n] {
            if (!m_buying)
                startDetached(_buyCoins(n), QStringLiteral("Wallet top-up"));
        };
        connect(card, &ClickableCard::clicked, this, start);
        connect(buy, &QPushButton::clicked, this, start);
        column->addWidget(card);
    }

    // Earning.
    column->addSpacing(8);
    column->addWidget(horizontalDivider(content));
    column->addWidget(sectionTitle(content, &AppLocalizations::earnTolvensSection));
    auto *adCard = new ClickableCard(content);
    adCard->setObjectName(QStringLiteral("watchAdRow"));
    auto *adRow = new QHBoxLayout(adCard);
    adRow->setContentsMargins(16, 12, 16, 12);
    adRow->setSpacing(16);
    auto *play = new QLabel(adCard);
    play->setPixmap(
        materialPixmap(QStringLiteral("play_circle_outline"), QColor(0x21, 0x96, 0xF3), 36, devicePixelRatioF()));
    adRow->addWidget(play);
    auto *adTexts = new QVBoxLayout;
    auto *adTitle = new QLabel(adCard);
    setFontPx(adTitle, 15, QFont::Medium);
    auto *adSubtitle = new QLabel(adCard);
    setFontPx(adSubtitle, 13);
    keepSecondaryText(adSubtitle);
    keepTranslated(adCard, [adTitle, adSubtitle] {
        adTitle->setText(currentTexts().watchAdOption());
        adSubtitle->setText(currentTexts().watchAdReward());
    });
    adTexts->addWidget(adTitle);
    adTexts->addWidget(adSubtitle);
    adRow->addLayout(adTexts, 1);
    auto *arrow = new QLabel(adCard);
    arrow->setObjectName(QStringLiteral("watchAdArrow"));
    keepThemed(arrow, [arrow] { paintForwardArrow(arrow); });
    adRow->addWidget(arrow);
    connect(adCard, &ClickableCard::clicked, this, &WalletScreen::_showAdStubDialog);
    column->addWidget(adCard);

    // Transactions.
    column->addSpacing(8);
    column->addWidget(horizontalDivider(content));
    column->addWidget(sectionTitle(content, &AppLocalizations::transactions));
    auto *period = new QHBoxLayout;
    period->setSpacing(12);
    m_month = new QComboBox(content);
    m_month->setObjectName(QStringLiteral("walletMonthPicker"));
    // Each item carries its month number as data; the text is empty until retranslate() writes the
    // month names.
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString(), month);
    m_year = new QComboBox(content);
    m_year->setObjectName(QStringLiteral("walletYearPicker"));
    // Newest year first, so index 0, selected below, is the current year.
    for (int year : selectableYears(m_currentYear))
        m_year->addItem(QString::number(year), year);
    QVBoxLayout *monthColumn = nullptr;
    QVBoxLayout *yearColumn = nullptr;
    QLabel *monthCaption = captionedPicker(content, m_month, &monthColumn);
    QLabel *yearCaption = captionedPicker(content, m_year, &yearColumn);
    keepTranslated(monthCaption, [monthCaption, yearCaption] {
        monthCaption->setText(currentTexts().monthLabel());
        yearCaption->setText(currentTexts().yearLabel());
    });
    period->addLayout(monthColumn, 1);
    period->addLayout(yearColumn, 1);
    column->addLayout(period);
    // Month m sits at index m - 1, as the items were added for 1 to 12.
    m_month->setCurrentIndex(m_selectedMonth - 1);
    m_year->setCurrentIndex(0);
    // activated fires only on a user's choice, not on the setCurrentIndex calls above, so building
    // the pickers starts no load. Each handler keeps the other half of the period as it is.
    connect(m_month, &QComboBox::activated, this,
        [this](int index) { selectPeriod(m_selectedYear, m_month->itemData(index).toInt()); });
    connect(m_year, &QComboBox::activated, this,
        [this](int index) { selectPeriod(m_year->itemData(index).toInt(), m_selectedMonth); });

    // Page order matters: renderTransactions() selects 0 loading, 1 error, 2 empty and 3 table by
    // index.
    m_transactionsArea = new QStackedWidget(content);
    m_transactionsArea->setObjectName(QStringLiteral("walletTransactionsArea"));
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("walletTransactionsSpinner"));
    m_transactionsArea->addWidget(
        centredColumn(m_transactionsArea, QStringLiteral("walletTransactionsLoading"), spinner));
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("walletTransactionsError"));
    m_errorLabel->setWordWrap(true);
    // Plain text, because the label shows the text of a caught exception.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_transactionsArea->addWidget(m_errorLabel);
    m_emptyLabel = new QLabel;
    m_emptyLabel->setObjectName(QStringLiteral("walletNoTransactions"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setContentsMargins(0, 32, 0, 32);
    m_transactionsArea->addWidget(m_emptyLabel);

    auto *tableBox = new QWidget;
    auto *tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(0, 0, 0, 24);
    tableColumn->setSpacing(0);
    m_model = new TransactionsTableModel(this);
    m_table = new QTableView(tableBox);
    m_table->setObjectName(QStringLiteral("walletTransactionsTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    // Both scroll bars are off because renderTransactions() fixes the table's height to fit all
    // rows; the page's scroll area does the scrolling.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    // Every row is 38 px; renderTransactions() multiplies this by the row count to size the table.
    m_table->verticalHeader()->setDefaultSectionSize(38);
    m_table->horizontalHeader()->setSectionResizeMode(
        TransactionsTableModel::DateColumn, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(TransactionsTableModel::TypeColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(
        TransactionsTableModel::AmountColumn, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setHighlightSections(false);
    // The style sheet is rebuilt from the colour scheme each time the theme changes.
    keepThemedSheet(m_table, [](const ColorScheme &scheme) {
        return QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; }"
                              "QTableView::item { padding: 0 8px; border-bottom: 1px solid %1; }"
                              "QHeaderView::section { background: %2; color: %3; padding: 10px 8px;"
                              " border: none; border-bottom: 1px solid %1; font-weight: bold; }")
            .arg(scheme.outlineVariant.name(), scheme.surfaceContainerHigh.name(), scheme.onSurface.name());
    });
    tableColumn->addWidget(m_table);

    auto *summary = new QWidget(tableBox);
    summary->setObjectName(QStringLiteral("walletSummary"));
    summary->setAutoFillBackground(true);
    keepThemed(summary, [summary] {
        QPalette summaryPalette = summary->palette();
        summaryPalette.setColor(QPalette::Window, AppTheme::current().surfaceContainerLow);
        summary->setPalette(summaryPalette);
    });
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 12, 16, 12);
    // Captures the constructor's locals by reference, so it is only called here. The captions are
    // appended in income, expense, balance order, which retranslate() relies on when it writes
    // them by index.
    auto summaryItem = [&](const QString &name) {
        auto *item = new QVBoxLayout;
        item->setSpacing(2);
        auto *caption = new QLabel(summary);
        setFontPx(caption, 12);
        keepSecondaryText(caption);
        caption->setAlignment(Qt::AlignHCenter);
        auto *value = new QLabel(summary);
        value->setObjectName(name);
        setFontPx(value, 16, QFont::Bold);
        value->setAlignment(Qt::AlignHCenter);
        item->addWidget(caption);
        item->addWidget(value);
        summaryRow->addLayout(item, 1);
        m_summaryCaptions << caption;
        return value;
    };
    m_income = summaryItem(QStringLiteral("walletIncome"));
    m_expense = summaryItem(QStringLiteral("walletExpense"));
    m_sum = summaryItem(QStringLiteral("walletBalance"));
    tableColumn->addWidget(summary);
    m_transactionsArea->addWidget(tableBox);
    column->addWidget(m_transactionsArea);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scrollingBody(this, content, QStringLiteral("walletScroll")), 1);

    // Gives the pickers, captions and stack their first texts and pages before the screen is ever
    // shown; the balance shows "–" because no bloc is hooked yet.
    retranslate();
    renderBalance();
    renderTransactions();
}

WalletScreen::~WalletScreen() = default;

void WalletScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The bloc is searched once: first through lookup() from this widget, then in the service
    // locator if registered there. Once found, each state change redraws the balance; if neither
    // holds one, the balance stays "–" and loadWallet() does nothing.
    if (!m_wallet) {
        m_wallet = lookup<WalletBloc>(this);
        if (!m_wallet && sl.isRegistered<WalletBloc>())
            m_wallet = sl.get<WalletBloc>().get();
        if (m_wallet)
            connect(m_wallet, &BlocBase::stateChanged, this, &WalletScreen::renderBalance);
    }
    // Follow the window's activation, to reload the balance when the user comes back from the browser.
    if (window() != m_watchedWindow) {
        // The filter moves with the screen: it is taken off a window the screen has left before
        // being put on the new one.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // The wallet reloads on every show, while transactions load only on the first; later loads
    // come from a change of period.
    loadWallet();
    if (!m_started) {
        m_started = true;
        startDetached(_loadTransactions(), QStringLiteral("Wallet transactions"));
    }
    renderBalance();
}

bool WalletScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first activation after a payment page was opened reloads the wallet; clearing the
    // flag stops every later focus change from doing the same.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && m_paymentOpened) {
        m_paymentOpened = false;
        loadWallet();
    }
    // The event is always passed on, so the window still gets its own activation handling.
    return QWidget::eventFilter(watched, event);
}

void WalletScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WalletScreen::retranslate()
{
    const AppLocalizations t = currentTexts();
    // Assumes the month picker holds exactly the twelve items the constructor added.
    for (int i = 0; i < 12; ++i)
        m_month->setItemText(i, (t.*kMonths[i])());
    m_emptyLabel->setText(t.noTransactionsForPeriod());
    // Skipped unless all three summary captions exist, since they are written by position.
    if (m_summaryCaptions.size() == 3) {
        m_summaryCaptions[0]->setText(t.txIncome());
        m_summaryCaptions[1]->setText(t.txExpense());
        m_summaryCaptions[2]->setText(t.txBalance());
    }
    m_model->retranslate();
    renderTransactions(); // the table's height follows its header's, which the language's font sets
    // The arrow is found by object name and repainted, so it follows a switch of reading
    // direction.
    if (auto *arrow = findChild<QLabel *>(QStringLiteral("watchAdArrow")))
        paintForwardArrow(arrow);
}

void WalletScreen::loadWallet()
{
    if (m_wallet)
        m_wallet->add(LoadWalletEvent {});
}

void WalletScreen::renderBalance()
{
    // Only a WalletLoaded state gives a number; a missing bloc or any other state shows "–".
    const auto *loaded = m_wallet ? std::get_if<WalletLoaded>(&m_wallet->state()) : nullptr;
    m_balance->setText(loaded ? QString::number(loaded->wallet.balance) : QStringLiteral("–"));
}

void WalletScreen::selectPeriod(int year, int month)
{
    // Choosing the period already shown starts no new load.
    if (year == m_selectedYear && month == m_selectedMonth)
        return;
    m_selectedYear = year;
    m_selectedMonth = month;
    startDetached(_loadTransactions(), QStringLiteral("Wallet transactions"));
}

QCoro::Task<void> WalletScreen::_loadTransactions()
{
    QPointer<WalletScreen> alive(this);
    // The counter is raised before the first await, so any later load makes this one stale. With
    // loads 5 and 6 running, a reply for 5 that arrives after 6 started is dropped.
    const std::uint64_t generation = ++m_loadGeneration;
    m_loading = true;
    m_error.clear();
    // The spinner shows at once, before the request is sent.
    renderTransactions();
    QList<WalletTransaction> transactions;
    QString error;
    try {
        std::shared_ptr<WalletUsecase> usecase = sl.get<WalletUsecase>();
        transactions = co_await usecase->getTransactions(m_selectedMonth, m_selectedYear);
    } catch (const std::exception &e) {
        // The exception's text becomes the message shown; an empty text is replaced by the generic
        // error text.
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = currentTexts().somethingWentWrong();
    }
    // A reply for a period that is no longer selected is dropped; the newer load shows its own.
    if (!alive || generation != m_loadGeneration)
        co_return;
    m_loading = false;
    m_error = error;
    // On an error the model is emptied, so the previous period's rows do not stay behind the error
    // page.
    m_model->setTransactions(error.isEmpty() ? std::move(transactions) : QList<WalletTransaction> {});
    renderTransactions();
}

void WalletScreen::renderTransactions()
{
    // Checked in this order: loading wins over an error, an error over an empty list, and the
    // table shows only with rows and no error.
    if (m_loading) {
        m_transactionsArea->setCurrentIndex(0);
    } else if (!m_error.isEmpty()) {
        m_errorLabel->setText(m_error);
        m_transactionsArea->setCurrentIndex(1);
    } else if (m_model->rowCount() == 0) {
        m_transactionsArea->setCurrentIndex(2);
    } else {
        const TransactionSummary summary = summarize(m_model->transactions());
        m_income->setText(QString::number(summary.income));
        setTextColor(m_income, kGreen);
        m_expense->setText(QString::number(summary.expense));
        setTextColor(m_expense, kRed);
        m_sum->setText(QString::number(summary.balance));
        // The balance is red only below 0; a zero balance is green.
        setTextColor(m_sum, summary.balance < 0 ? kRed : kGreen);
        // The table takes the height of its rows; the page scrolls, not the table.
        const int height = m_table->horizontalHeader()->sizeHint().height()
            + m_model->rowCount() * m_table->verticalHeader()->defaultSectionSize() + 2;
        m_table->setFixedHeight(height);
        m_transactionsArea->setCurrentIndex(3);
    }
    // Each page of the stack has its own height; the area takes the current one's.
    for (int i = 0; i < m_transactionsArea->count(); ++i)
        m_transactionsArea->widget(i)->setSizePolicy(QSizePolicy::Preferred,
            i == m_transactionsArea->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_transactionsArea->adjustSize();
}

QCoro::Task<void> WalletScreen::_buyCoins(std::int64_t coins)
{
    QPointer<WalletScreen> alive(this);
    // The flag and the disabled buttons hold for the whole request, so only one payment address is
    // asked for at a time.
    m_buying = true;
    for (QPushButton *button : m_buyButtons)
        button->setEnabled(false);
    QString paymentUrl;
    QString failure;
    try {
        std::shared_ptr<WalletUsecase> usecase = sl.get<WalletUsecase>();
        paymentUrl = co_await usecase->initRobokassaPayment(coins);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = currentTexts().somethingWentWrong();
    }
    // If the screen is gone, nothing is touched, not even the buttons.
    if (!alive)
        co_return;
    m_buying = false;
    for (QPushButton *button : m_buyButtons)
        button->setEnabled(true);
    if (!failure.isEmpty()) {
        // An unverified-email failure gets its own dialog; any other failure is shown as an error
        // bar with its message.
        if (isEmailNotVerifiedError(failure))
            showEmailNotVerifiedDialog(this);
        else
            showTransientBar(this, currentTexts().errorWithMessage(failure), { TransientBarKind::Error });
        co_return;
    }
    // Only a secure page of the payment service is handed to the browser.
    const QUrl url(paymentUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty()) {
        qWarning().noquote() << "WalletScreen: refused a payment address that is not https";
        showTransientBar(this, currentTexts().walletPaymentUnsafe(), { TransientBarKind::Error });
        co_return;
    }
    // If the browser cannot be started, m_paymentOpened stays false, so no reload waits for the
    // window to come back.
    if (!UrlLauncher::launch(url)) {
        showTransientBar(this, currentTexts().walletPaymentOpenFailed(), { TransientBarKind::Error });
        co_return;
    }
    // Set only once the browser was opened; eventFilter() reloads the wallet at the window's next
    // activation.
    m_paymentOpened = true;
}

void WalletScreen::_showAdStubDialog()
{
    const AppLocalizations t = currentTexts();
    // A single close button; the ad card only ever shows this dialog.
    showAlertDialog(this, QStringLiteral("adDialog"), t.adDialogTitle(), t.adDialogContent(),
        { AlertAction { QStringLiteral("adDialogClose"), t.ok(), AlertAction::Kind::Text, {} } });
}

} // namespace moxil
