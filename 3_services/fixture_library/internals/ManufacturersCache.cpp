#include "fixture_library/internals/ManufacturersCache.h"

#include <QFile>

std::optional<QString> ManufacturersCache::nameOf(quint32 id) const
{
    const auto it = m_names.left.find(id);
    return it == m_names.left.end() ? std::nullopt : std::optional<QString>(it->second);
}

bool ManufacturersCache::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The streamer adds under the table's rule; what was read before an error stays.
    return ManufacturersXmlStreamer(60).load(&file, m_names).first;
}

bool ManufacturersCache::add(quint32 id, const QString &name)
{
    return m_names.insert(ManufacturerNames::value_type(id, name)).second;
}
