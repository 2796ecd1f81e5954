#pragma once

// The signed-in user's own profile for the screen that shows or edits it; each such screen has its own
// instance (a factory registration). A load fetches "/users/me"; a save builds the edited user from the user
// loaded last, so a change made elsewhere and loaded since is kept, and sends it whole. Of two overlapping
// loads the later wins (a generation counter); a save sent while no profile is loaded is dropped.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/profile/profile_state.h"

#include <memory>

namespace moxil {

class GetProfileUsecase;

class ProfileBloc : public Bloc<ProfileState> {
    Q_OBJECT

public:
    using Event = ProfileEvent;

    explicit ProfileBloc(std::shared_ptr<GetProfileUsecase> usecase, QObject *parent = nullptr);

    void add(Event event);

    // The user of the last ProfileLoaded state, while the holder is in it; otherwise none.
    std::optional<User> loadedUser() const;

private:
    QCoro::Task<void> _onLoad();
    QCoro::Task<void> _onSave(SaveProfileEvent event);

    std::shared_ptr<GetProfileUsecase> m_usecase;
    std::uint64_t m_loadGeneration = 0;
};

// Makes a ProfileBloc from the registry, provides it on `host` (closed and released with it) and adds
// LoadProfileEvent. Returns nullptr when the registry has no profile use case.
ProfileBloc *provideProfileBloc(QWidget *host);

} // namespace moxil
