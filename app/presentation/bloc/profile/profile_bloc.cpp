/*
 * Drives the profile screen: add dispatches events to coroutines that await GetProfileUsecase and
 * emit ProfileState values, and provideProfileBloc builds an instance for a widget and starts its
 * first load. Loads and saves copy the use case pointer into a local so it lives across the await.
 */
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/bloc/overloaded.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "domain/usecases/get_profile_usecase.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace moxil {

ProfileBloc::ProfileBloc(std::shared_ptr<GetProfileUsecase> usecase, QObject *parent)
    : Bloc<ProfileState>(ProfileInitial {}, parent)
    , m_usecase(std::move(usecase))
{
}

void ProfileBloc::add(Event event)
{
    // Once the holder is closed, events are dropped before any work starts.
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadProfileEvent &) { run(_onLoad()); },
                   [](const UpdateProfileEvent &) {},
                   [this](const SaveProfileEvent &e) { run(_onSave(e)); },
               },
        event);
}

std::optional<User> ProfileBloc::loadedUser() const
{
    if (const auto *loaded = std::get_if<ProfileLoaded>(&state()))
        return loaded->user;
    return std::nullopt;
}

QCoro::Task<void> ProfileBloc::_onLoad()
{
    QPointer<ProfileBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    emitState(ProfileLoading {});
    const std::shared_ptr<GetProfileUsecase> usecase = m_usecase;
    try {
        User user = co_await usecase->getUserProfile();
        if (!alive || generation != m_loadGeneration)
            co_return;
        emitState(ProfileLoaded { std::move(user) });
    } catch (const std::exception &e) {
        if (!alive || generation != m_loadGeneration)
            co_return;
        emitState(ProfileError { QString::fromUtf8(e.what()) });
    }
}

QCoro::Task<void> ProfileBloc::_onSave(SaveProfileEvent event)
{
    // Any state other than ProfileLoaded drops the save, including one where a save is already in
    // progress.
    const auto *loaded = std::get_if<ProfileLoaded>(&state());
    if (!loaded)
        co_return;
    QPointer<ProfileBloc> alive(this);
    const User before = loaded->user;
    emitState(ProfileSaving {});
    User::Changes changes;
    changes.name = event.name;
    changes.bio = event.bio;
    changes.avatarColor = event.avatarColor;
    changes.language = event.language;
    // An absent emoji keeps the loaded user's emoji rather than sending none.
    changes.avatarEmoji = event.avatarEmoji ? event.avatarEmoji : before.avatarEmoji;
    const User edited = before.copyWith(changes);
    const std::shared_ptr<GetProfileUsecase> usecase = m_usecase;
    try {
        User saved = co_await usecase->updateUserProfile(edited);
        if (!alive)
            co_return;
        // ProfileSaved is followed at once by ProfileLoaded with the user the server returned, so
        // the holder ends in the loaded state and accepts further saves.
        emitState(ProfileSaved {});
        emitState(ProfileLoaded { std::move(saved) });
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        // On failure, the error state is followed by the user as it was before the edit, so the
        // unsaved changes are not shown as loaded.
        emitState(ProfileSaveError { QString::fromUtf8(e.what()) });
        emitState(ProfileLoaded { before });
    }
}

namespace {
class ProfileBlocOwner : public QObject {
public:
    ProfileBlocOwner(std::shared_ptr<ProfileBloc> bloc, QObject *parent)
        : QObject(parent)
        , m_bloc(std::move(bloc))
    {
    }
    // The owner is a child of the host, so Qt deletes it along with the host; that closes the
    // holder and drops this reference.
    ~ProfileBlocOwner() override { m_bloc->close(); }

private:
    std::shared_ptr<ProfileBloc> m_bloc;
};
} // namespace

ProfileBloc *provideProfileBloc(QWidget *host)
{
    if (!host)
        return nullptr;
    std::shared_ptr<ProfileBloc> bloc;
    // A registered ProfileBloc is used first; otherwise one is built from the registered use case.
    if (sl.isRegistered<ProfileBloc>())
        bloc = sl.get<ProfileBloc>();
    else if (sl.isRegistered<GetProfileUsecase>())
        bloc = std::make_shared<ProfileBloc>(sl.get<GetProfileUsecase>());
    else
        return nullptr;
    ProfileBloc *raw = bloc.get();
    new ProfileBlocOwner(std::move(bloc), host);
    provide<ProfileBloc>(host, raw);
    raw->add(LoadProfileEvent {});
    return raw;
}

} // namespace moxil
