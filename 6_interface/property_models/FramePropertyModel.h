#pragma once
// The property model of the frame store panel and the test-pattern tile. It serves two stored
// frames: the selected frame (picked in the panel through property 3), whose name, resolution,
// bit depth, HDR format, scaling, alpha, PQ maximum content light level and its override, colour
// space, native-colour-space flag and user number it shows (5 to 15) and edits through the frame
// metadata commands; and the test pattern's frame (VideoModeState's still image when it is a
// stored frame, 2) with its alpha switch (4). Property 1 is whether the test pattern is on.
// action(0) exports the selected frame's image to a file, action(1) removes the frame from the
// store (asking first when it is the fallback frame or the freeze button's frame).
//
// Values are the model's copies, changed only when the committed change comes back; each change
// handler emits only what changed, except where a frame is selected, cleared or the test pattern
// switched (every value and flag, in a fixed order). Every edit needs its frame and a value of the
// right type and range, else setValue returns false and builds nothing. Not in the
// configuration's registry: the configuration keeps it as a member. Main thread.

#include "models/ItemModelRoles.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "property_models/PropertyValues.h"

#include "command_helpers/FrameStoreDirectory.h"

#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/SpectrelTargets.h"

#include <QSize>
#include <QString>

#include <optional>

class FrameImageMetadata;
class QAction;
class ToggleControlAction;

class FramePropertyModel : public AbstractPropertyModel, public FrameModelRole
{
    Q_OBJECT

public:
    enum Property {
        VariantFlag = 0,
        TestPatternEnabled = 1,
        TestPatternFrame = 2,
        SelectedFrame = 3,
        TestPatternFrameAlpha = 4,
        Name = 5,
        Resolution = 6,
        DeepColour = 7,
        Format = 8,
        ScalingMode = 9,
        AlphaEnabled = 10,
        PqOverrideMaxCll = 11,
        PqMaxCll = 12,
        ColourSpace = 13,
        UseNativeColourSpace = 14,
        UserNumber = 15,
    };
    enum ActionId { ExportAction = 0, RemoveAction = 1 };
    // The user number of a frame that has none.
    static constexpr int NoUserNumber = 2147483647;

    explicit FramePropertyModel(QObject *parent);

    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    // 3 hidden in the variant, 5 generated for a generated name, 6 hidden without a selection,
    // 8 to 12 by the platform's frame features, the frame's alpha channel, alpha and HDR format.
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;
    // Re-reads VideoModeState and the selected frame.
    void refresh() override;

    // The steps of the configuration.
    void projectOpened(bool variant, const PlatformDefinition &definition) override;
    void projectClosed() override;
    void framesChanged(const Archive::ArrayChangeSignal &change) override;
    void frameImagesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change) override;

    // Writes the frame's stored image bytes to a file the user chooses ("Export frame"); a failed
    // write, or a frame that is gone, shows an error box.
    void exportFrame(FrameId frame);
    // RemoveStoredFrameCommand with the two confirmations ("Frame Store", Yes and No).
    void deleteStoredFrame(FrameId frame);

    // The test pattern's on/off switch (checkable), following property 1.
    ToggleControlAction *testPatternToggle() const { return m_testPatternToggle; }

private:
    void emitAll();
    void applyVideoModeState(const Archive::ConstObjectPtr &object);
    void loadFrame(const FrameImageMetadata &metadata, int userNumber);
    void clearFrame();
    void updateActions();
    // The selected frame's alpha channel, read from the project.
    bool frameHasAlphaChannel() const;
    // A command for the selected frame; false without one.
    template<class Command, class... Args> bool editSelected(Args &&...args);

    bool m_variant = false;
    bool m_hdrFormatsAvailable = false;
    bool m_alphaAvailable = false;
    bool m_scalingAvailable = false;
    bool m_testPatternEnabled = false;
    std::optional<FrameId> m_selected;
    // The frame selected last, kept when the selection is cleared.
    std::optional<FrameId> m_lastSelected;
    std::optional<FrameId> m_testPatternFrame;
    bool m_testPatternAlpha = true;
    bool m_nameGenerated = false;
    QSize m_resolution;
    QString m_name;
    bool m_deepColour = true;
    HdrFormat m_hdrFormat = HdrFormat::Unknown;
    int m_scalingMode = 0;
    bool m_alphaEnabled = true;
    bool m_pqOverride = false;
    int m_pqMaxCll = 1000;
    Spectrel::Targets m_colourSpace;
    bool m_useNativeColourSpace = true;
    int m_userNumber = 0;
    ToggleControlAction *m_testPatternToggle;
    QAction *m_exportAction;
    QAction *m_removeAction;
};
