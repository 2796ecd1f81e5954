#pragma once

// Creates a referral invite link for one chat, copies it and lists the conditions under which the inviting
// user earns the reward. The token lives only as long as the page. The request always names the chat by its
// numeric id: a chat key that is not one (a username) is resolved to the chat's id first.

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace moxil {

class PageAppBar;
class ProgressIndicator;

class InvitePage : public QWidget {
    Q_OBJECT

public:
    InvitePage(const QString &chatId, const QString &chatName, QWidget *parent = nullptr);
    // Opened without a name (a route without one): shows `placeholder` and takes the cached chat's name once
    // it is read.
    static InvitePage *withCachedName(const QString &chatId, const QString &placeholder, QWidget *parent = nullptr);

    const QString &chatId() const { return m_chatId; }
    const QString &chatName() const { return m_chatName; }
    bool isRequestRunning() const { return m_running; }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<QString> &errorText() const { return m_error; }
    // Empty while there is no token; else the web site's address, "/referral/" and the token.
    QString _link() const;
    // The web site's address: the API base address without its "/api" path.
    static QString webSiteAddress();

    QCoro::Task<void> _generate();
    void _copyLink();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void render();
    QCoro::Task<void> readCachedName();

    QString m_chatId;
    QString m_chatName;
    bool m_running = false;
    std::optional<QString> m_token;
    std::optional<QString> m_error;

    PageAppBar *m_appBar;
    QLabel *m_headline;
    QLabel *m_bannerText;
    QLabel *m_conditionsHeading;
    QList<QLabel *> m_conditionTitles;
    QList<QLabel *> m_conditionTexts;
    QLabel *m_note;
    QLabel *m_error_label;
    QPushButton *m_create;
    ProgressIndicator *m_createSpinner;
    QLabel *m_createIcon = nullptr;
    QLabel *m_createText = nullptr;
    QLabel *m_shareText = nullptr;
    QWidget *m_linkBox;
    QLabel *m_linkLabel;
    QLabel *m_link;
    QToolButton *m_copy;
    QPushButton *m_share;
    QPushButton *m_createNew;
};

} // namespace moxil
