#pragma once

// The body of a list page that loads: a centred spinner, the error text in red with a retry button, or the
// content. Object names: "<name>Spinner", "<name>Error" (the error view), "<name>ErrorMessage",
// "<name>Retry".

#include <QStackedWidget>

class QLabel;
class QPushButton;

namespace moxil {

class LoadStateView : public QStackedWidget {
    Q_OBJECT

public:
    LoadStateView(const QString &name, QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    void showError(const QString &message);
    void showContent();

    bool isShowingError() const;
    bool isShowingContent() const;

signals:
    void retryRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QWidget *m_loading;
    QWidget *m_error;
    QWidget *m_content;
    QLabel *m_errorMessage;
    QPushButton *m_retry;
};

} // namespace moxil
