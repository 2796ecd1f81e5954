/*
 * Holds the registry's out-of-line parts: the one global instance, insertion that rejects
 * duplicates and records registration order, lookup that throws for unknown types, and a full
 * reset.
 */
#include "core/di/service_locator.h"

namespace moxil {

ServiceLocator sl;

void ServiceLocator::addEntry(std::type_index type, Entry entry, QString name)
{
    // Checked before emplace, so a second registration throws, and its name never reaches m_order.
    if (m_entries.count(type))
        throw StateError(QStringLiteral("%1 is already registered").arg(name));
    m_entries.emplace(type, std::move(entry));
    m_order.append(std::move(name));
}

ServiceLocator::Entry &ServiceLocator::find(std::type_index type)
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw StateError(QStringLiteral("Type is not registered: ") + QString::fromLatin1(type.name()));
    return it->second;
}

void ServiceLocator::clear()
{
    m_entries.clear();
    m_order.clear();
}

} // namespace moxil
