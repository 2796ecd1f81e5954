#pragma once

// The fixture of tests that talk to FakeBackend: it starts a backend, points MOXIL_API_BASE_URL at it,
// installs the real keyring (a service of this process's own) and temporary preferences, and starts and ends
// every test without "jwt_token" and "cached_user".

#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a task to its end in a nested event loop (the backend answers from the same loop); rethrows its
    // failure.
    template<typename T>
    static T wait(QCoro::Task<T> task)
    {
        return moxil::test::awaitTask(std::move(task));
    }

    // Straight access to the stores the client uses.
    std::optional<QString> storedToken();
    void storeToken(const QString &token);
    std::optional<QString> storedPreference(const QString &key);

    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<SecureStore> keyring;
};

} // namespace moxil::test
