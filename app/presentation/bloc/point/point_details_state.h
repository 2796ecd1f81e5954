#pragma once

// What the point details page shows: the point, its events and the viewer's relation to it, with a busy
// flag for every action that costs money or must not run twice.

#include "domain/entities/event.h"
#include "domain/entities/point.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace moxil {

struct PointDetailsState {
    std::optional<Point> point;
    bool loading = true;
    std::optional<QString> errorText;
    std::optional<std::int64_t> currentUserId;
    bool favorite = false;
    std::int64_t favoritesCount = 0;
    bool favoriteBusy = false;
    QList<Event> events;
    bool eventsLoading = false;
    bool checkingIn = false;
    bool renewing = false;
    bool reporting = false;
    bool joining = false;
    bool scanning = false;
    QSet<std::int64_t> deletingEvents;

    // The error page shows while an error text is set or no point has come.
    bool showsError() const { return !loading && (errorText.has_value() || !point.has_value()); }
    bool isOwner() const { return point && currentUserId && *currentUserId == point->ownerId; }
    bool isOtherUser() const { return point && currentUserId && *currentUserId != point->ownerId; }
    // The first active event of the list.
    std::optional<Event> activeEvent() const;
    bool hasActiveEvent() const { return activeEvent().has_value(); }
};

// A one-off message of the page: a bar or one of the two shared dialogs.
struct PointNotice {
    enum class Kind { Plain, Success, Error, Warning, InsufficientFunds, EmailNotVerified };
    enum class Message {
        ServerText, // `text` as received
        CheckinLocationError,
        CheckinTooFar,
        CheckinSuccessful,
        ReportSent,
        Renewed,
        ScanFree,
        ScanReward, // `amount`
        QrActivatedFree,
        QrActivatedReward, // `amount`
    };
    Kind kind = Kind::Plain;
    Message message = Message::ServerText;
    QString text {};
    std::int64_t amount = 0;
};

} // namespace moxil
