#pragma once
// The application engine record as far as the platform configurations read it at construction:
// the services they hand to their models. The record owns none of what it points to here; the
// configurations keep no reference to it. Main thread.

#include "appengine/engine/ToolSet.h"

#include <memory>

class FixtureLibrary;
class NetworkLoadCalculator;
class NotificationsSettings;
class PanelTopology;
class PresetEditor;
class ProcessorRedundancyManager;
class RedundancyErrorMonitor;
struct SharedClientInfo;

struct ZentavoAppEngine
{
    PanelTopology *panelTopology = nullptr;
    PresetEditor *presetEditor = nullptr;
    RedundancyErrorMonitor *redundancyErrorMonitor = nullptr;
    NetworkLoadCalculator *networkLoadCalculator = nullptr;
    ProcessorRedundancyManager *processorRedundancyManager = nullptr;
    FixtureLibrary *fixtureLibrary = nullptr;
    NotificationsSettings *notificationsSettings = nullptr;
    ToolSet toolSet;
    // The crash client information record, shared with the crash monitor.
    std::shared_ptr<SharedClientInfo> sharedClientInfo;
};
