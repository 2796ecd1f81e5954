#pragma once

// The signed-in state holder as the root builds it (a real REST client and socket link beneath it), for widget
// tests against FakeBackend; the interface texts in English.

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"

#include <memory>

namespace moxil::test {

inline void makeAuthServices(std::shared_ptr<ApiDataSource> &api, std::unique_ptr<SocketDataSource> &socket,
                             std::unique_ptr<AuthBloc> &bloc)
{
    AppLocalizations::load(QStringLiteral("en"));
    api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>());
    socket = std::make_unique<SocketDataSource>(*api);
    bloc = std::make_unique<AuthBloc>(AuthUsecase(std::make_shared<AuthUserRepository>(api)), *socket);
}

} // namespace moxil::test
