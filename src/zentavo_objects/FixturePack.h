#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QUuid>
#include <QtGlobal>

// The scope of the pack records that the project model stores.
class FixturePack
{
public:
    // The identity of a fixture pack: its source, firmware version and issue.
    struct Id : StandInValue<Id, 151>
    {
        static constexpr const char *className = "FixturePack::Id";

        QUuid source;
        quint32 firmwareVersion = 0xFFFFFFFF;
        quint8 issue = 0xFF;
    };

    // A pack's record of one panel type it holds.
    struct FixtureEntry : StandInValue<FixtureEntry, 2000>
    {
        static constexpr const char *className = "FixturePack::FixtureEntry";

        FixTemplateKey key;
        QString name;
        quint32 toolVersion = 0xFFFFFFFF;
        quint16 revision = 0xFFFF;
        QString releaseNote;
    };
};
