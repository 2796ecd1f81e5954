#pragma once

// The message lifetime page: five choices (24 hours, 7, 30, 90 days, no limit) and a save action that is
// enabled once the choice differs from the lifetime the page opened with. A saved choice is announced
// through ChatInfoNotifier (the chat info screen reloads) and closes the page; a failure stays on the page
// in a red box with the choice kept. The request always names the chat by its numeric id.
//
// Opened with a known lifetime from the chat info screen; the route without one (a link, a screenshot) first
// reads the chat to learn it.
//
// Object names: "chatTtlPage", "chatTtlSave", "chatTtlSaveSpinner", "chatTtlError", "chatTtlSubtitle",
// "chatTtlOption<days>" (one radio row per choice), "chatTtlSpinner" (while the chat is read).

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace moxil {

class PageAppBar;
class ProgressIndicator;

class ChatTtlSettingsPage : public QWidget {
    Q_OBJECT

public:
    ChatTtlSettingsPage(std::int64_t chatId, std::optional<std::int64_t> currentDays, QWidget *parent = nullptr);

    std::int64_t chatId() const { return m_chatId; }
    std::int64_t selected() const { return m_selected; }
    bool isSaving() const { return m_saving; }
    bool canSave() const;
    void select(std::int64_t days);
    void save();

signals:
    // The backend took the new lifetime.
    void saved(std::int64_t days);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void refresh();
    void showForm(std::int64_t currentDays);
    QCoro::Task<void> _loadCurrent();
    QCoro::Task<void> _save();

    std::int64_t m_chatId;
    std::int64_t m_initial = 0;
    std::int64_t m_selected = 0;
    bool m_saving = false;
    QString m_error;

    PageAppBar *m_bar;
    QToolButton *m_save;
    ProgressIndicator *m_saveSpinner;
    QStackedWidget *m_stack;
    QWidget *m_loading;
    QWidget *m_form;
    QLabel *m_errorBox;
    QLabel *m_subtitle;
    QList<QRadioButton *> m_options;
    QList<QLabel *> m_optionSubtitles;
};

// Opens the lifetime page for the chat: on the right-hand panel on a wide window, else the route
// "/chats/<id>/info/lifetime". A saved lifetime reaches the chat's screens through ChatInfoNotifier.
void showChatTtlPicker(QWidget *context, std::int64_t chatId, std::int64_t currentDays);

} // namespace moxil
