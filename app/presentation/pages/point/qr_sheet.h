#pragma once

// The participant's QR sheet: the event's current token as a QR code with the countdown to the next one.
// It follows the real-time link and reports when the owner's scan of this event's code came back.

#include "domain/entities/event.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace moxil {

class ApiDataSource;
class ProgressIndicator;
class QrCodeWidget;
class QrTokenBloc;
class SocketDataSource;

class QrSheet : public QWidget {
    Q_OBJECT

public:
    // `socket` may be null (no real-time link: the sheet still shows and refreshes the code).
    QrSheet(
        std::shared_ptr<ApiDataSource> api, const Event &event, SocketDataSource *socket, QWidget *parent = nullptr);
    ~QrSheet() override;

    QrTokenBloc *bloc() const { return m_bloc; }
    QrCodeWidget *code() const { return m_code; }

signals:
    void activated(std::int64_t reward);
    void failed(const QString &text);
    void closeRequested();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void retranslate();

    QrTokenBloc *m_bloc;
    QLabel *m_title;
    QLabel *m_subtitle;
    ProgressIndicator *m_progress;
    QWidget *m_progressBox;
    QrCodeWidget *m_code;
    QLabel *m_countdown;
    QPushButton *m_cancel;
};

} // namespace moxil
