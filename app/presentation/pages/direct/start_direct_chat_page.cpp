/*
 * Implements the page that searches users and starts a direct chat with the chosen one. Field
 * edits go through _onChanged into the debouncer, which later runs _search; _search stores the
 * hits in m_users and render copies them into FoundUsersModel, painted by FoundUserDelegate. A
 * click or the row open key runs _start, which asks the backend for the chat and opens it.
 * m_searching and m_starting drive the progress bar, m_error the error line, and m_generation
 * marks which search is the newest.
 */
#include "presentation/pages/direct/start_direct_chat_page.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/failure_text.h"
#include "presentation/pages/chats/chat_item.h"
#include "presentation/pages/chats/chats_navigation.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/row_keys.h"
#include "presentation/widgets/transient_bar.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace moxil {

// Holds a copy of the page's found users; every render replaces it whole with a model reset.
class FoundUsersModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setUsers(QList<FoundUser> users)
    {
        beginResetModel();
        m_users = std::move(users);
        endResetModel();
    }
    const FoundUser &userAt(int row) const { return m_users.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_users.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_users.size()
            || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        // Display and accessible text are both the title, so screen readers hear the same name the
        // row shows.
        return foundUserTitle(m_users[index.row()], AppLocalizations::maybeOf().value_or(AppLocalizations()));
    }

private:
    QList<FoundUser> m_users;
};

namespace {

// A round avatar (emoji or a white person glyph), the title and the "@username" line.
class FoundUserDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Width 0 lets the view stretch each row; 64 fits the 40-pixel avatar with 12 pixels above
        // and below.
        return { 0, 64 }; // the rows span the viewport, whatever width it had when they were measured
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const RowFocusScope rowFocus(painter, option);
        // The cast holds because in this page the delegate is set only on the list whose model is
        // FoundUsersModel.
        const auto *model = static_cast<const FoundUsersModel *>(index.model());
        const FoundUser &user = model->userAt(index.row());
        const ColorScheme &scheme = AppTheme::current();
        const QRect r = option.rect;
        // place mirrors each box inside the row for right-to-left layouts, so the code below lays
        // out in left-to-right coordinates.
        const auto place = [&](const QRect &box) { return QStyle::visualRect(option.direction, r, box); };
        const Qt::Alignment leading = QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignVCenter);
        painter->save();
        // Each text runs in its own direction (a Latin name in an Arabic interface keeps its punctuation);
        // the boxes are already mirrored.
        painter->setLayoutDirection(Qt::LayoutDirectionAuto);
        painter->setRenderHint(QPainter::Antialiasing);
        // A faint onSurface wash (alpha 10 of 255) marks the hovered row; mouse tracking on the
        // list lets hover states arrive.
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = scheme.onSurface;
            hover.setAlpha(10);
            painter->fillRect(r, hover);
        }
        const QRect circle = place(QRect(r.left() + 16, r.top() + 12, 40, 40));
        painter->setPen(Qt::NoPen);
        painter->setBrush(foundUserColor(user, scheme.primary));
        painter->drawEllipse(circle);
        if (user.avatarEmoji && !user.avatarEmoji->isEmpty()) {
            QFont emoji = option.font;
            emoji.setPixelSize(20);
            painter->setFont(emoji);
            painter->setPen(Qt::white);
            painter->drawText(circle, Qt::AlignCenter, *user.avatarEmoji);
        } else {
            // Inset by 8 on each side, the 40-pixel circle leaves the 24-pixel box the glyph is
            // drawn for.
            painter->drawPixmap(circle.adjusted(8, 8, -8, -8),
                materialPixmap(QStringLiteral("person"), Qt::white, 24, painter->device()->devicePixelRatioF()));
        }
        // Text starts after the 16-pixel margin, the avatar and a 16-pixel gap; the width is
        // clamped at 0 for very narrow rows. Example: a row from x 0 to 399 gives textLeft 72 and
        // textWidth 399 - 16 - 72 = 311.
        const int textLeft = r.left() + 16 + 40 + 16;
        const int textWidth = std::max(0, r.right() - 16 - textLeft);
        const QString subtitle = foundUserSubtitle(user);
        QFont titleFont = option.font;
        titleFont.setPixelSize(15);
        titleFont.setWeight(QFont::Medium);
        painter->setFont(titleFont);
        painter->setPen(scheme.onSurface);
        const QString title = foundUserTitle(user, AppLocalizations::maybeOf().value_or(AppLocalizations()));
        // Without a subtitle the title is centred over the full height; with one the title takes
        // top+11 to top+33 and the subtitle top+33 to top+53, a 42-pixel block centred in the
        // 64-pixel row.
        painter->drawText(place(QRect(textLeft, subtitle.isEmpty() ? r.top() : r.top() + 11, textWidth,
                              subtitle.isEmpty() ? r.height() : 22)),
            leading | Qt::TextSingleLine, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        if (!subtitle.isEmpty()) {
            QFont body = option.font;
            body.setPixelSize(13);
            painter->setFont(body);
            painter->setPen(scheme.onSurfaceVariant);
            painter->drawText(place(QRect(textLeft, r.top() + 33, textWidth, 20)), leading | Qt::TextSingleLine,
                QFontMetrics(body).elidedText(subtitle, Qt::ElideRight, textWidth));
        }
        painter->restore();
    }
};

} // namespace

StartDirectChatPage::StartDirectChatPage(QWidget *parent)
    : QWidget(parent)
    , m_debouncer(kDebounceMs)
{
    setObjectName(QStringLiteral("startDirectChatPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new PageAppBar(QString(), QStringLiteral("newDirect"), this);
    layout->addWidget(m_appBar);

    auto *fieldRow = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(16, 8, 16, 8);
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(QStringLiteral("findUserField"));
    m_field->setFixedHeight(44);
    m_field->addAction(materialIcon(QStringLiteral("search"), &ColorScheme::onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldRow);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("findUserProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    layout->addWidget(m_progress);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("findUserError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setContentsMargins(16, 8, 16, 8);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #F44336;"));
    layout->addWidget(m_errorLabel);

    m_stack = new QStackedWidget(this);
    m_status = new QLabel(m_stack);
    m_status->setObjectName(QStringLiteral("findUserStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    keepThemedSheet(m_status,
        [](const ColorScheme &scheme) { return QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()); });
    m_stack->addWidget(m_status);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("foundUsersList"));
    m_model = new FoundUsersModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FoundUserDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);

    connect(m_field, &QLineEdit::textChanged, this, &StartDirectChatPage::_onChanged);
    // The row is checked against m_users, which render keeps equal to the model's rows.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_users.size())
            startDetached(_start(m_users[index.row()]), QStringLiteral("Starting a direct chat"));
    });
    // The open key re-emits clicked, so keyboard and mouse share one path into _start.
    installRowKeys(m_list, { .open = [this](const QModelIndex &index) { emit m_list->clicked(index); } });
    retranslate();
    // Shows the initial hint for an empty field, since no search has run yet.
    render();
}

StartDirectChatPage::~StartDirectChatPage() = default;

void StartDirectChatPage::changeEvent(QEvent *event)
{
    // Both steps rerun because the status hint is a localized text set only by render and
    // _onChanged.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    }
    QWidget::changeEvent(event);
}

void StartDirectChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the field each time the page is shown, so the user can type at once.
    m_field->setFocus();
}

void StartDirectChatPage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_appBar->titleLabel()->setText(l10n.newDirectMessage());
    m_field->setPlaceholderText(l10n.findUserHint());
    m_field->setAccessibleName(l10n.findUserHint());
}

QString StartDirectChatPage::statusText() const
{
    const AppLocalizations l10n = AppLocalizations::of();
    // The hint counts the field's untrimmed text: below 2 characters it asks for more, from 2 on
    // it says nothing was found.
    return m_field->text().size() >= 2 ? l10n.noUsersFound() : l10n.typeAtLeastTwoChars();
}

void StartDirectChatPage::render()
{
    // Progress shows during a search and during a chat start alike.
    m_progress->setVisible(isRequestRunning());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_model->setUsers(m_users);
    // Page 0 of the stack is the status label, page 1 the list; an empty result always shows the
    // hint.
    if (m_users.isEmpty()) {
        m_status->setText(statusText());
        m_stack->setCurrentIndex(0);
    } else {
        m_stack->setCurrentIndex(1);
    }
}

// Connected to textChanged, so text set by code is searched too; each call hands the debouncer a
// task capturing the whole current text.
void StartDirectChatPage::_onChanged(const QString &text)
{
    // The guard drops the search when the page is destroyed before the debounce ends.
    QPointer<StartDirectChatPage> self(this);
    m_debouncer.call([self, text] {
        if (self)
            startDetached(self->_search(text), QStringLiteral("Searching users"));
    });
    // The hint follows the field at once; the list waits for the search.
    if (m_users.isEmpty())
        m_status->setText(statusText());
}

QCoro::Task<void> StartDirectChatPage::_search(QString text)
{
    const QString query = text.trimmed();
    // Every call, even a short one, takes a new generation, so an older search still waiting on
    // the backend becomes stale. Example: "ab" runs as 1, "abc" as 2; when the answer for 1
    // arrives, 1 != 2 and it is dropped.
    const std::uint64_t generation = ++m_generation;
    // Under two trimmed characters no request is made; the list, the error and the progress are
    // cleared.
    if (query.size() < 2) {
        m_users.clear();
        m_error.reset();
        m_searching = false;
        render();
        co_return;
    }
    QPointer<StartDirectChatPage> alive(this);
    m_searching = true;
    m_error.reset();
    render();
    QList<FoundUser> users;
    std::optional<QString> failure;
    try {
        const nlohmann::json list = co_await sl.get<ApiDataSource>()->searchUsers(query);
        // A reply that is not an array leaves the list empty, which shows the no-users hint.
        if (list.is_array()) {
            for (const nlohmann::json &item : list)
                users.append(FoundUser::fromJson(item));
        }
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // The page may be gone after the await; then no member may be touched.
    if (!alive)
        co_return;
    if (generation != m_generation) {
        emit searchFinished(); // a newer text has taken over
        co_return;
    }
    m_searching = false;
    // On failure the previous hits stay listed under the error text.
    if (failure)
        m_error = failure;
    else
        m_users = std::move(users);
    render();
    emit searchFinished();
}

QCoro::Task<void> StartDirectChatPage::_start(FoundUser user)
{
    // While a start runs, further clicks return at once; the flag is reset only after the await,
    // on success and failure alike.
    if (m_starting)
        co_return; // one start at a time
    const AppLocalizations l10n = AppLocalizations::of();
    // A hit without an id cannot be sent, so it gets an error bar and no request is made.
    if (!user.id) {
        showTransientBar(this, l10n.failedToStartChat(l10n.replyWithoutId()), { TransientBarKind::Error });
        co_return;
    }
    QPointer<StartDirectChatPage> alive(this);
    m_starting = true;
    render();
    std::optional<Chat> chat;
    QString failure;
    try {
        chat = co_await sl.get<ApiDataSource>()->startDirectChat(*user.id);
        // A chat id of 0 is refused as a reply without id, even though the call succeeded.
        if (chat->id == 0)
            failure = l10n.replyWithoutId();
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // Nothing runs when the page was destroyed meanwhile.
    if (!alive)
        co_return;
    m_starting = false;
    if (!failure.isEmpty()) {
        render();
        showTransientBar(this, l10n.failedToStartChat(failure), { TransientBarKind::Error });
        co_return;
    }
    render();
    // chatOpened goes out before openChatById, which can replace this page through the router.
    const std::int64_t id = chat->id;
    emit chatOpened(id);
    openChatById(this, id, chatShownName(*chat));
}

} // namespace moxil
