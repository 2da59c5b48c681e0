#include "remote_api/registry/EndPointRows.h"

#include "remote_api/endpoints/EndPointHandlers.h"

// The endpoints under devices, groups, presets and project: the panels found on the panel network
// (group 17) and their counts (18), the colour controls of each group (0), the presets (19, 20)
// and the name of the open project, which has its own getter.

namespace RemoteApi {

void addDevicePresetEndPoints(EndPointDescriptorTable &table)
{
    using namespace Rows;
    static const EndPointRow rows[] = {
        // devices/items/{serial}/firmware
        {81, "Device Firmware", Type::String, RO, {}, -1, "Current device firmware version", Same},
        // devices/items/{serial}/type
        {82, "Device Type", Type::String, RO, {}, -1, "Device type name", Same},
        // devices/statistics/associated-count
        {2,
         "Associated Devices Count",
         Type::Integer,
         RO,
         {0, 2200},
         -1,
         "Number of associated devices",
         "The number of devices currently being controlled by the processor"},
        // devices/statistics/error-count
        {111,
         "Error Devices Count",
         Type::Integer,
         RO,
         {0, 2048},
         -1,
         "Number of devices reporting errors",
         "The number of online devices currently reporting an error state"},
        // devices/statistics/online-count
        {230,
         "Online Device Count",
         Type::Integer,
         RO,
         {0, 2048},
         -1,
         "Number of online devices",
         "The number of online devices currently detected by the processor"},
        // groups/items/{number}/brightness
        {136,
         "Group Brightness",
         Type::Integer,
         RW,
         {0, 10000},
         -1,
         "Group output brightness/luminance",
         "Gets or sets the group output brightness/luminance"},
        // groups/items/{number}/brightness-limit/enabled
        {153,
         "Group Brightness Limit",
         Type::Boolean,
         RO,
         {},
         -1,
         "Enables group brightness limit",
         "Enables or disables group brightness limit"},
        // groups/items/{number}/brightness-limit/value
        {152,
         "Group Brightness Limit Value",
         Type::Integer,
         RO,
         {0, 10000},
         -1,
         "Current group brightness limit",
         "Current group maximum brightness value if brightness limit enabled"},
        // groups/items/{number}/calvio/enabled
        {147,
         "Group Calvio Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable group Calvio",
         "Enables or disables group Calvio"},
        // groups/items/{number}/colour-temperature
        {137,
         "Group Colour Temperature",
         Type::Integer,
         RW,
         {2000, 11000},
         -1,
         "Group colour temperature",
         "Gets or sets the group colour temperature"},
        // groups/items/{number}/extended-bit-depth/enabled
        {139,
         "Group Extended Bit Depth",
         Type::Boolean,
         RW,
         {},
         -1,
         "Group extended bit depth",
         "Enables or disables group extended bit depth"},
        // groups/items/{number}/gains/blue
        {148,
         "Group Blue Gain",
         Type::Float,
         RW,
         {0, 100},
         2,
         "Current group blue gain",
         "Gets or sets the value of the group blue gain"},
        // groups/items/{number}/gains/green
        {149,
         "Group Green Gain",
         Type::Float,
         RW,
         {0, 100},
         2,
         "Current group green gain",
         "Gets or sets the value of the group green gain"},
        // groups/items/{number}/gains/intensity
        {150,
         "Group Intensity Gain",
         Type::Float,
         RW,
         {0, 100},
         2,
         "Current group intensity gain",
         "Gets or sets the value of the group intensity gain"},
        // groups/items/{number}/gains/red
        {151,
         "Group Red Gain",
         Type::Float,
         RW,
         {0, 100},
         2,
         "Current group red gain",
         "Gets or sets the value of the group red gain"},
        // groups/items/{number}/gamma
        {140,
         "Group Output Gamma",
         Type::Float,
         RW,
         {0.2, 4.0},
         2,
         "Group gamma value",
         "Gets or sets the group gamma value"},
        // groups/items/{number}/global-colour-override
        {141,
         "Group Global Colour Override",
         Type::Boolean,
         RW,
         {},
         -1,
         "Group global colour override",
         "Enables or disables group global colour override"},
        // groups/items/{number}/global-gains-override
        {142,
         "Group Global Gains Override",
         Type::Boolean,
         RW,
         {},
         -1,
         "Group global gains override",
         "Enables or disables group global gains override"},
        // groups/items/{number}/global-startracker-override
        {143,
         "Group Global StarTracker Override",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable global StarTracker override for group",
         "Enables or disables global StarTracker override for this group"},
        // groups/items/{number}/global-veridel-override
        {144,
         "Group Global Veridel Override",
         Type::Boolean,
         RW,
         {},
         -1,
         "Group global veridel override",
         "Enables or disables group global veridel override"},
        // groups/items/{number}/name
        {145, "Group Name", Type::String, RW, {}, -1, "Group name", "Gets or sets the group name"},
        // groups/items/{number}/overdrive/enabled
        {146,
         "Group Overdrive Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enables group brightness overdrive",
         "Enables or disables group brightness overdrive"},
        // groups/items/{number}/startracker/enabled
        {161,
         "Group StarTracker Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable group StarTracker markers",
         "Enables or disables markers in group StarTracker override"},
        // groups/items/{number}/umbrel/enabled
        {138,
         "Group Umbrel Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable group Umbrel",
         "Enables or disables group Umbrel"},
        // groups/items/{number}/veridel/enabled
        {154,
         "Group Veridel Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enables Group Veridel",
         "Enables or disables Group Veridel"},
        // groups/items/{number}/veridel/spectral-balance/blue
        {160, "Group Blue Spectral Balance", Type::Float, RW, {-100, 100}, -1, "Set Group Blue Spectral Balance", Same},
        // groups/items/{number}/veridel/spectral-balance/enabled
        {157, "Group Spectral Balance Enabled", Type::Boolean, RW, {}, -1, "Set Group Spectral Balance Enabled", Same},
        // groups/items/{number}/veridel/spectral-balance/green
        {159,
         "Group Green Spectral Balance",
         Type::Float,
         RW,
         {-100, 100},
         -1,
         "Set Group Green Spectral Balance",
         Same},
        // groups/items/{number}/veridel/spectral-balance/red
        {158, "Group Red Spectral Balance", Type::Float, RW, {-100, 100}, -1, "Set Group Red Spectral Balance", Same},
        // groups/items/{number}/veridel/spectral-boost
        {156, "Group Spectral Boost", Type::Float, RW, {1.0, 5.0}, -1, "Set Group Spectral Boost", Same},
        // groups/items/{number}/veridel/spectral-preference
        {155,
         "Group Spectral Preference",
         Type::Float,
         RW,
         {0, 100},
         -1,
         "Set Group Spectral Preference",
         "Set Group Spectral Preference (from Narrow to Broad)"},
        // presets/active/name
        {0, "Active Preset Name", Type::String, RO, {}, -1, "Name of the currently active preset", Same},
        // presets/active/number
        {1,
         "Active Preset Number",
         Type::Integer,
         RW,
         {1, 128},
         -1,
         "Number of the currently active preset",
         "Set to activate a preset"},
        // presets/items/{number}/name
        {255, "Preset Name", Type::String, RW, {}, -1, "Processor preset name", Same},
        // presets/items/{number}/status
        {256, "Preset Status", Type::Boolean, RO, {}, -1, "Preset activation status", Same},
        // project/name
        {259,
         "Project Name",
         Type::String,
         RO,
         {},
         -1,
         "Name of the Project",
         "Gets the name of the Project",
         NoEnum,
         getProjectName,
         nullptr},
    };
    addEndPointRows(table, rows);
}

} // namespace RemoteApi
