#pragma once
// What the colour-space target models (the property models and the chart layers) read of the
// selection and the project: the keys of the selected video inputs and panel types, and the
// colour-space part of the current preset. Objects of another class at a selected id, and a
// project without a current preset, contribute nothing. Main thread only.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectHandle.h"
#include "archive/ObjectRef.h"

#include <QPointF>

#include <set>
#include <vector>

class Bitvector;
class Chromaticities;
class VideoInputState;
class ZentavoSelectionManager;
struct SpectrelPreset;

namespace Spectrel {
struct Targets;
}

namespace ColourSpaceSelection {

// The HDMI input whose InfoFrames the models follow.
constexpr VideoInputKey firstHdmiInput{VideoInputKey::Hdmi, 0};

// The selection of the given manager, or of the application's when none is given; empty without
// either.
const Bitvector &selectedIds(ZentavoSelectionManager *manager, quint32 typeId);

// The keys of the VideoInputState objects at the selected ids of the video-input array.
std::set<VideoInputKey> inputKeys(const Bitvector &selected);
// The keys of the FixtureTemplate objects at the selected ids of the fixture-template array, in
// ascending id.
std::vector<FixTemplateKey> templateKeys(const Bitvector &selected);

// The committed current preset when it is a Preset, else an empty handle.
Archive::ConstObjectPtr currentPreset();
// A preset handle's colour-space part; null for an empty handle or another class.
const SpectrelPreset *spectrelPresetOf(const Archive::ConstObjectPtr &preset);
// The VideoInputState of HDMI input 1 as committed, kept alive by holder; null when the input is
// not in use or the project lacks its state.
const VideoInputState *firstHdmiState(Archive::ConstObjectPtr &holder);
// Writes the primaries and the white point that an input receives into a target; the modes stay.
void takeReceivedPoints(Spectrel::Targets &targets, const Chromaticities &received);

// Two chromaticities equal by the tolerance of stored coordinates (fuzzyEqual).
bool samePoint(const QPointF &a, const QPointF &b);

// The object as the calling thread's open transaction sees it, empty when absent.
Archive::ConstObjectPtr pendingObject(const Archive::ObjectRef &ref);

} // namespace ColourSpaceSelection
