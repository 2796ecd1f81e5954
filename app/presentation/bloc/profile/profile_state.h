#pragma once

// Events and states of the profile state holder (ProfileBloc). States are plain values without equality:
// every emitted state reaches the listeners, also the same kind twice in a row.

#include "domain/entities/user.h"

#include <QString>

#include <optional>
#include <variant>

namespace moxil {

struct LoadProfileEvent { };
struct SaveProfileEvent {
    QString name; // trimmed by the sender
    QString bio; // trimmed by the sender
    std::optional<QString> avatarEmoji;
    QString avatarColor; // "#RRGGBB"
    QString language; // two-letter code
};
// Declared beside the others; nothing sends it and the holder gives it no effect.
struct UpdateProfileEvent { };

using ProfileEvent = std::variant<LoadProfileEvent, SaveProfileEvent, UpdateProfileEvent>;

struct ProfileInitial { };
struct ProfileLoading { };
struct ProfileLoaded {
    User user;
};
struct ProfileError {
    QString message;
};
struct ProfileSaving { };
struct ProfileSaved { };
struct ProfileSaveError {
    QString message;
};

using ProfileState = std::variant<ProfileInitial, ProfileLoading, ProfileLoaded, ProfileError, ProfileSaving,
    ProfileSaved, ProfileSaveError>;

} // namespace moxil
