#pragma once
// The system's table of manufacturer ids and names (manufacturers.xml of the resources), asked
// when a pack names a manufacturer only as unknown. Both sides unique: a pair repeating an id or
// a name is not added. The library's thread only.

#include "fixture_library/ManufacturersXmlStreamer.h"

#include <QString>

#include <optional>

class ManufacturersCache
{
public:
    std::optional<QString> nameOf(quint32 id) const;
    // Adds the pairs of the file; false when it cannot be opened (nothing added) or does not
    // read.
    bool loadFromFile(const QString &path);
    bool add(quint32 id, const QString &name);

    const ManufacturerNames &names() const { return m_names; }

private:
    ManufacturerNames m_names;
};
