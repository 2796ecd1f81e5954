#pragma once

// The process-wide service registry `sl`: it maps a type to one registration of one of three kinds.
//   eager singleton - an instance handed over at registration, returned by every request;
//   lazy singleton  - built by its routine at the first request, then returned by every request;
//   factory         - built by its routine at every request (the requester owns the product).
// A routine resolves its own dependencies from the registry when it runs, so a lazy singleton's dependencies
// are built no earlier than the singleton. A type is registered at most once; requesting an unregistered type
// is the caller's error. Everything runs on the UI thread, so no locking.

#include "core/utils/errors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace moxil {

class ServiceLocator {
public:
    enum class Kind { EagerSingleton, LazySingleton, Factory };

    template<typename T>
    void registerSingleton(std::shared_ptr<T> instance, const char *name = nullptr)
    {
        add<T>(Kind::EagerSingleton, nullptr, std::move(instance), name);
    }

    template<typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> build, const char *name = nullptr)
    {
        add<T>(Kind::LazySingleton, wrap(std::move(build)), nullptr, name);
    }

    template<typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> build, const char *name = nullptr)
    {
        add<T>(Kind::Factory, wrap(std::move(build)), nullptr, name);
    }

    // The instance of T by its registration's kind; throws StateError for a type never registered.
    template<typename T>
    std::shared_ptr<T> get()
    {
        Entry &entry = find(typeid(T));
        if (entry.kind == Kind::Factory)
            return std::static_pointer_cast<T>(entry.build());
        if (!entry.instance)
            entry.instance = entry.build();
        return std::static_pointer_cast<T>(entry.instance);
    }

    template<typename T>
    bool isRegistered() const
    {
        return m_entries.count(typeid(T)) > 0;
    }

    template<typename T>
    Kind kindOf()
    {
        return find(typeid(T)).kind;
    }

    // The registered types' names, in registration order.
    const QStringList &registrationOrder() const { return m_order; }

    // Drops every registration. Only for tests: the application fills its registry once.
    void clear();

private:
    struct Entry {
        Kind kind;
        std::function<std::shared_ptr<void>()> build;
        std::shared_ptr<void> instance;
    };

    template<typename T>
    static std::function<std::shared_ptr<void>()> wrap(std::function<std::shared_ptr<T>()> build)
    {
        return [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
    }

    template<typename T>
    void add(Kind kind, std::function<std::shared_ptr<void>()> build, std::shared_ptr<void> instance,
             const char *name)
    {
        addEntry(typeid(T), Entry{kind, std::move(build), std::move(instance)},
                 name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(T).name()));
    }

    void addEntry(std::type_index type, Entry entry, QString name);
    Entry &find(std::type_index type);

    std::unordered_map<std::type_index, Entry> m_entries;
    QStringList m_order;
};

// The application's one registry.
extern ServiceLocator sl;

} // namespace moxil
