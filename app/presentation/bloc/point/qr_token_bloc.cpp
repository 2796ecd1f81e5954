/*
 * Drives the participant's QR sheet: fetchToken asks the API for a token and records when it
 * arrived, then a one-second timer calls tick, which recomputes the seconds left from the token's
 * expiry and the injected clock and, on reaching zero, stops the timer and fetches again. Frames
 * from the real-time link go through activationReward, and the first one matching this event emits
 * activated. The state holds the token, its expiry and whether the countdown runs, and m_fetchedAt
 * keeps the arrival time that secondsLeft needs.
 */
#include "presentation/bloc/point/qr_token_bloc.h"

#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/point/point_rules.h"

#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace moxil {

namespace qrcountdown {

int secondsLeft(const DateTime &expiry, const DateTime &fetchedAt, const DateTime &now)
{
    // A token that arrives already expired (a clock ahead of the server's) stays up for the minimum; any other
    // token goes exactly at its expiry, however short its life, as the owner's scan refuses it from then on.
    const std::int64_t until = expiry.micros() > fetchedAt.micros()
        ? expiry.micros()
        : fetchedAt.micros() + std::int64_t(kMinRefreshSeconds) * 1'000'000;
    // Example: an expiry 30.9 s away shows 30; once less than a second is left the value is 0,
    // which makes tick fetch again.
    const std::int64_t left = (until - now.micros()) / 1'000'000; // cut toward zero
    return int(std::clamp<std::int64_t>(left, 0, kMaxSeconds));
}

std::optional<std::int64_t> activationReward(const nlohmann::json &frame, std::int64_t eventId)
{
    if (!frame.is_object() || frame.value("type", nlohmann::json()) != "qr_activated")
        return std::nullopt;
    const auto data = frame.find("data");
    if (data == frame.end() || !data->is_object() || !data->contains("event_id"))
        return std::nullopt;
    const nlohmann::json &id = (*data)["event_id"];
    std::optional<std::int64_t> frameEvent;
    // The event id may come as a JSON integer or as a string of digits, and both are compared with
    // this sheet's event.
    if (id.is_number_integer())
        frameEvent = id.get<std::int64_t>();
    else if (id.is_string())
        frameEvent = pointrules::readInteger(QString::fromStdString(id.get<std::string>()));
    if (!frameEvent || *frameEvent != eventId)
        return std::nullopt;
    const auto reward = data->find("reward");
    // An activation without a numeric reward still counts, as a free one.
    if (reward == data->end() || !reward->is_number())
        return 0;
    const double value = reward->get<double>();
    if (!std::isfinite(value))
        return 0;
    // Clamping before truncating keeps huge rewards inside the int64 range of the conversion.
    return std::int64_t(std::trunc(std::clamp(value, -9.0e15, 9.0e15)));
}

} // namespace qrcountdown

QrTokenBloc::QrTokenBloc(std::int64_t eventId, std::shared_ptr<ApiDataSource> api, Clock clock, QObject *parent)
    : Bloc(QrTokenState {}, parent)
    , m_eventId(eventId)
    , m_api(std::move(api))
    , m_clock(clock ? std::move(clock) : Clock([] { return DateTime::now(); }))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &QrTokenBloc::tick);
}

QrTokenBloc::~QrTokenBloc() = default;

void QrTokenBloc::start()
{
    run(fetchToken());
}

void QrTokenBloc::close()
{
    stopTimer();
    Bloc::close();
}

void QrTokenBloc::stopTimer()
{
    m_timer->stop();
}

void QrTokenBloc::tick()
{
    // Ticks that arrive after closing, while a fetch runs or after a failure do nothing, since
    // counting is false then.
    if (isClosed() || !state().counting)
        return;
    QrTokenState next = state();
    next.secondsLeft = next.expiry ? qrcountdown::secondsLeft(*next.expiry, m_fetchedAt, m_clock()) : 0;
    const bool due = next.secondsLeft < 1;
    if (due) {
        next.counting = false;
        // The timer stops before the refetch so that no further tick can start a second fetch
        // while this one waits.
        stopTimer();
    }
    emitState(next);
    if (due)
        run(fetchToken());
}

void QrTokenBloc::onSocketFrame(const nlohmann::json &frame)
{
    // Only the first matching frame emits activated; later frames are ignored.
    if (isClosed() || m_activated)
        return;
    const auto reward = qrcountdown::activationReward(frame, m_eventId);
    if (!reward)
        return;
    m_activated = true;
    emit activated(*reward);
}

QCoro::Task<void> QrTokenBloc::fetchToken()
{
    // The guard reveals whether the bloc was destroyed during the await, so that it is not touched
    // afterwards.
    QPointer<QrTokenBloc> alive(this);
    QrTokenState loading = state();
    loading.loading = true;
    loading.secondsLeft = qrcountdown::kMaxSeconds;
    emitState(loading);
    ++m_fetches;
    std::optional<ApiDataSource::QrToken> token;
    QString failure;
    try {
        token = co_await m_api->generateQRToken(QString::number(m_eventId));
    } catch (const std::exception &error) {
        failure = pointrules::failureText(error);
    }
    if (!alive || isClosed())
        co_return;
    QrTokenState next = state();
    next.loading = false;
    // After a failure the state is copied from the current one, so the last token stays shown
    // while the countdown is stopped.
    if (!token) {
        next.counting = false;
        next.secondsLeft = qrcountdown::kMaxSeconds;
        emitState(next);
        emit failed(failure);
        co_return;
    }
    m_fetchedAt = m_clock();
    next.token = token->token;
    next.expiry = token->expiresAt;
    // The arrival time is passed as "now", so a token that was already expired on arrival starts
    // from kMinRefreshSeconds.
    next.secondsLeft = qrcountdown::secondsLeft(token->expiresAt, m_fetchedAt, m_fetchedAt);
    next.counting = true;
    emitState(next);
    m_timer->start();
}

} // namespace moxil
