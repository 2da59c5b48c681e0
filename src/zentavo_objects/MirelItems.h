#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <vector>

// One seam segment of a fixture in the seam adjustment.
struct MirelSeam : StandInValue<MirelSeam, 146>
{
    static constexpr const char *className = "MirelSeam";

    qint32 x = 0;
    qint32 y = 0;
    qint32 id = -1;
    bool selected = false;
    bool highlighted = false;
    bool vertical = false;
    bool visible = true;
    bool enabled = true;
    bool panelEdge = false;
};

// One module of a fixture in the module adjustment.
struct MirelModule : StandInValue<MirelModule, 147>
{
    static constexpr const char *className = "MirelModule";

    qint32 x = 0;
    qint32 y = 0;
    qint32 id = -1;
    bool selected = false;
    bool highlighted = false;
};

// The seams and modules of one fixture (mirel_items array, array 12).
class MirelItems : public StandInObject<MirelItems, 144>
{
public:
    static constexpr const char *className = "MirelItems";

    quint32 fixtureTemplateId = 0xFFFFFFFF;
    std::vector<MirelSeam> seams;
    std::vector<MirelModule> modules;
    MirelModule panelItem;
};
