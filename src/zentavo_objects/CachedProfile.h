#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace Calvio {

// One panel profile stored in the project.
class CachedProfile : public StandInObject<CachedProfile, 268>
{
public:
    static constexpr const char *className = "Calvio::CachedProfile";

    quint32 profileId = 0xFFFFFFFF;
    quint16 revision = 0xFFFF;
    QString path;
    QDateTime timestamp;
};

} // namespace Calvio
