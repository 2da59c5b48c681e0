#pragma once
// What the tests of the colour-space target models share: a project with a current preset that
// holds a colour-space part, three video inputs (HDMI 1 and 2, SDI 1) with their usage tracker,
// three panel types of which two are in use (with their template state and output colorimetry),
// and the Spectrel, video-mode and stacking objects; a selection manager of its own; and the
// helpers that edit the preset's targets and the other objects. Main thread only.

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include <functional>
#include <memory>

namespace property_model_test {

constexpr VideoInputKey firstHdmi{VideoInputKey::Hdmi, 0};
constexpr VideoInputKey secondHdmi{VideoInputKey::Hdmi, 1};
constexpr VideoInputKey firstSdi{VideoInputKey::Sdi, 0};
// Their slots (object ids in the video-input array).
constexpr Archive::ObjectId firstHdmiSlot = 0;
constexpr Archive::ObjectId firstSdiSlot = 1;
constexpr Archive::ObjectId secondHdmiSlot = 2;

// Panel types at the template ids 0, 1 and 2; the first two are in use (template indexes 0, 1).
constexpr FixTemplateKey firstPanel{1, 4, 0x1B0};
constexpr FixTemplateKey secondPanel{2, 4, 0x1B0};
constexpr FixTemplateKey unusedPanel{3, 4, 0x1B0};

class ColourSpaceTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override;

    // Selects exactly these video inputs (by slot) or panel types (by template id).
    void selectInputs(std::initializer_list<Archive::ObjectId> inputSlots);
    void selectTemplates(std::initializer_list<Archive::ObjectId> ids);

    // Commits a change of the current preset's colour-space part.
    static void editSpectrel(const std::function<void(SpectrelPreset &)> &change);
    static const SpectrelPreset &committedSpectrel();
    static void setInput(const VideoInputKey &key, const Spectrel::InputTargets &targets);
    static void setOutput(const FixTemplateKey &key, const Spectrel::OutputTargets &targets);
    // Commits a change of one stored object.
    template<class T> static void editObject(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
    {
        command_test::commitEdit([&] { change(*Archive::editObject(ref).as<T>()); });
    }

    ZentavoSelectionManager selection{nullptr, nullptr};
};

// A target of one standard gamut with its primaries and the D65 white.
Spectrel::InputTargets inputTargets(Spectrel::RgbTargets gamut, bool overridesTargets = false);
Spectrel::OutputTargets outputTargets(Spectrel::RgbTargets gamut, quint8 fraction = 0);

} // namespace property_model_test
