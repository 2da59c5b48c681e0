#pragma once
// The spectral preview: how hard the panels of the selected panel entry would drive their red,
// green, blue and F emitters for the selected white under each set of spectral light settings,
// computed through the panels' own fixed-point arithmetic and stored in the project's
// SpectralPreviewOutput.
//
// Runs on the main thread, as a queued call, one at a time; runSpectralPreview opens that
// thread's edit transaction on the current project database.

#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include <QtGlobal>

#include <array>
#include <map>

class SpectralPreviewUiParams;

// The key of the global settings; any other key is a group id.
constexpr quint32 GlobalSpectralSettingsKey = 0xFFFFFFFF;

// The four drives of one settings entry for an input colour (red, green, blue, each a display
// level / 128). The settings' enabled flag is not consulted.
Veridel::Gains computeSpectralDrives(const std::array<double, 3> &inputColour, const Veridel::RgbfPanelParams &panel,
                                     const VeridelParameters &settings);

// Computes every entry of the map (in ascending key order, the global one last) for the white and
// panel entry of the interface parameters and stores them in one transaction: the global drives
// under GlobalSpectralSettingsKey, the others under their group id. Entries the map does not name
// keep their drives. Without a panel entry under the selected hash nothing changes but the
// transaction still commits. Skipped, with a logged line: a run without a SpectralPreviewOutput to
// write to, and one whose white gives no finite display colour (a temperature of 0 K). An archive
// failure abandons the run and is logged.
void runSpectralPreview(const std::map<quint32, VeridelParameters> &settings, const SpectralPreviewUiParams &ui);
