#pragma once

// The root component: it owns the signed-in state holder (AuthBloc) and provides it, with the registry's two
// app-wide holders (NotificationBloc, WalletBloc), to every widget below; it starts synchronisation on every
// Authenticated state and resets it on AuthNotAuthenticated; it follows the interface language and the theme;
// it shows the router's page stack; and after its first frame it handles the start link, runs the update check
// once and loads the colour-emoji font. Later links from the desktop's deep-link service are handled as they
// come. A language change switches the catalogues (ours and Qt's) and the default QLocale and reaches every
// widget as QEvent::LanguageChange, on which pages retranslate in place. The theme follows a light/dark switch of the
// system while the program runs (SystemThemeFollower), and Escape, Alt+Left and the mouse's back button take the back
// step of what the window shows (BackNavigation).

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace moxil {

class AuthBloc;
class DeepLinkHandler;
class NotificationBloc;
class WalletBloc;

class MyApp : public QWidget {
    Q_OBJECT

public:
    explicit MyApp(std::optional<QString> initialLink, QWidget *parent = nullptr);
    ~MyApp() override;

    AuthBloc &authBloc() const { return *m_authBloc; }
    const std::optional<QString> &initialLink() const { return m_initialLink; }

private:
    void onAuthStateChanged();
    void afterFirstFrame();
    void applyLanguage(const QString &languageCode);
    void applyTheme();

    std::optional<QString> m_initialLink;
    std::shared_ptr<NotificationBloc> m_notificationBloc;
    std::shared_ptr<WalletBloc> m_walletBloc;
    std::unique_ptr<AuthBloc> m_authBloc;
    std::unique_ptr<DeepLinkHandler> m_deepLinks;
    // The user of the last Authenticated state; the app-wide holders are reset when it changes.
    std::optional<qint64> m_signedInUserId;
};

} // namespace moxil
