#pragma once

// Turns a deep link (the start link or one opened while the application runs) into one navigation of the
// router, or, for "moxil://email-verified", into a refresh of the signed-in user. Links of any other form,
// and parts that fail their pattern, are ignored without a message.
//
//   moxil://email-verified[/...]            RefreshUserEvent to the AuthBloc at the root navigator
//   moxil://referral/<token>[/...]          go /auth/register?referralToken=<token>
//   moxil://<name>                          push /chats/<name>
//   moxil://<name>/<message id>[/...]       go /chats/<name>?messageId=<message id>
//   <other>://<any>/l/<name>/<message id>[/...]  go /chats/<name>?messageId=<message id>
//   <other>://<any>/l/<name>                push /users/<name>
//   <other>://<any>/<name>                  push /chats/, /point/ or /users/<name>, as the backend names it
//
// The link is read as the text it came as (DeepLinks::split): the host is the authority as written, in lower
// case, so "moxil://7" opens "/chats/7" and names Qt's host rules refuse ("a..b", "-x") are kept; path
// segments are percent-decoded.

#include <QCoroTask>
#include <QPointer>
#include <QRegularExpression>
#include <QString>

namespace moxil {

class AppRouter;

class DeepLinkHandler {
public:
    // Navigates through `router`; a link handled after the router is gone (or whose resolution completes
    // after that) does nothing.
    explicit DeepLinkHandler(AppRouter &router);
    // Through the global appRouter().
    DeepLinkHandler();

    // Completes once the link is handled; never fails. A later link is handled independently, even while
    // an earlier one still waits for the backend.
    QCoro::Task<void> handle(QString link) const;

    // Each matches a whole text, case-sensitively.
    static const QRegularExpression &_messageIdRe();
    static const QRegularExpression &_usernameRe();
    static const QRegularExpression &_referralTokenRe();

private:
    QPointer<AppRouter> m_router;
};

} // namespace moxil
