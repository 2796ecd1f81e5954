#pragma once

// The participant's QR sheet: fetches a short-lived token for the event, counts down to its expiry once a
// second and fetches the next one when the time is up, and reports when the owner's scan of the code comes
// back over the real-time link ("qr_activated" for this event).
//
// Clock skew: the seconds left are read against the local clock, which may run ahead of the server's. A
// token that arrives already expired stays up for kMinRefreshSeconds, so a skewed clock (or a backend that
// sends expired tokens) leads to a refresh every few seconds at most, never a request every second. Any other
// token is replaced at its expiry, even one that lives less than that minimum.
// A failed fetch stops the countdown; the sheet shows the last code until it is opened again.

#include "core/utils/date_time.h"
#include "presentation/bloc/bloc.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace moxil {

class ApiDataSource;

namespace qrcountdown {
inline constexpr int kMaxSeconds = 60;
inline constexpr int kMinRefreshSeconds = 15;
// Whole seconds from `now` to the expiry, or to `fetchedAt` + the minimum when the token was already expired
// when it arrived; cut toward zero and clamped to 0..60.
int secondsLeft(const DateTime &expiry, const DateTime &fetchedAt, const DateTime &now);
// The reward of a "qr_activated" frame for `eventId`; none for any other frame.
std::optional<std::int64_t> activationReward(const nlohmann::json &frame, std::int64_t eventId);
} // namespace qrcountdown

struct QrTokenState {
    std::optional<QString> token;
    std::optional<DateTime> expiry;
    bool loading = true;
    int secondsLeft = qrcountdown::kMaxSeconds;
    bool counting = false; // the countdown runs
};

class QrTokenBloc : public Bloc<QrTokenState> {
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    QrTokenBloc(std::int64_t eventId, std::shared_ptr<ApiDataSource> api, Clock clock = {}, QObject *parent = nullptr);
    ~QrTokenBloc() override;

    std::int64_t eventId() const { return m_eventId; }
    int fetchCount() const { return m_fetches; }

    void start();
    // One step of the countdown (the timer calls it every second).
    void tick();
    // A decoded real-time frame.
    void onSocketFrame(const nlohmann::json &frame);
    void close() override;

signals:
    void activated(std::int64_t reward);
    void failed(const QString &text);

private:
    QCoro::Task<void> fetchToken();
    void stopTimer();

    std::int64_t m_eventId;
    std::shared_ptr<ApiDataSource> m_api;
    Clock m_clock;
    QTimer *m_timer;
    DateTime m_fetchedAt;
    int m_fetches = 0;
    bool m_activated = false;
};

} // namespace moxil
