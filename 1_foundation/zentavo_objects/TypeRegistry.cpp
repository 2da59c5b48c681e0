/*
 * Fills the class registry, which ties a stored type code to a name and a way to create the type,
 * and makes some value types known to the Qt meta-type system. registerTypes is the entry point
 * and does its work once; it runs the table, whose rows go through three helpers: one for stored
 * classes, one for value types and one for types that cannot be created. The codes come from the
 * types themselves, the names from the rows. Nothing in the table is registered before that call,
 * so it must come before the first use that relies on these entries.
 */
#include "zentavo_objects/TypeRegistry.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasBackground.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColCalEntry.h"
#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/DorskProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FanControlSettingEntry.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixturePackEntry.h"
#include "zentavo_objects/FixturePackId.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/LiveControlDef.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/NameSet.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/ObsoleteMaskProperties.h"
#include "zentavo_objects/ObsoleteMaskingPreset.h"
#include "zentavo_objects/OperatingModeEntry.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/SeverityLevel.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VeridelRgbfSpectra.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/VideoTimingState.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ClassRegistry.h"

#include <mutex>
#include <type_traits>

namespace {

// A stored class, created as an Archive::ObjectBase by its default constructor (which sets the
// state the factory promises).
template<class T> void object(const char *name)
{
    // Stops a value type from being entered as a stored class at compile time, not when a stream
    // is read.
    static_assert(std::is_base_of_v<Archive::ObjectBase, T>);
    // The row gives only the name: object<StackingProperties>("StackingProperties") registers code
    // 300, which the class states itself. staticTypeId can also be found in a base class, so a
    // type derived from a registered one must declare its own or it would be entered under the
    // base's code.
    Archive::ClassRegistry::instance().registerObjectClass<T>(T::staticTypeId(), QString::fromLatin1(name));
}

// A value type, created as itself.
template<class T> void value(const char *name)
{
    // Keeps stored classes off this path, whose factory returns an untyped pointer: a void pointer
    // made from a T must be cast back to T, not to a base class.
    static_assert(!std::is_base_of_v<Archive::ObjectBase, T>);
    // The type index goes with the factory because a void pointer does not tell what it points at
    // or how to destroy it. The object is made with plain new, so whoever calls the factory has to
    // take ownership. Without parentheses, new T leaves a plain member that has no initialiser
    // undefined, so value types need default values for their members.
    registerObjectType(
        T::staticTypeId(), name, [] { return static_cast<void *>(new T); }, typeid(T));
}

// A type that occurs only as a nested base block and cannot be created.
template<class T> void abstract(const char *name)
{
    // The null pointer becomes an empty std::function, which throws std::bad_function_call when
    // called, so it has to be tested first. typeid(void) stands for no created type. Only
    // staticTypeId is used, so the type needs no default constructor.
    registerObjectType(T::staticTypeId(), name, nullptr, typeid(void));
}

// The table. Its order matters where several codes share a name: a lookup by name gives the
// first, and where one of them is a stored class that class comes first.
void registerTable()
{
    // To add a type, choose the helper by its base class and give it a row here. When its name is
    // already in the table, the place of the row decides which type that name finds.
    object<Fixture>("Fixture");
    object<FixtureTemplate>("FixtureTemplate");
    object<Group>("Group");
    object<Preset>("Preset");
    object<EditPreset>("EditPreset");
    value<ColourPreset>("ColourPreset");
    value<PositionPreset>("PositionPreset");
    value<VideoInputPreset>("VideoInputPreset");
    // Entered without a factory: the code and name are known, but no object can be made from them.
    abstract<VideoInputProperties>("VideoInputProperties");
    object<CanvasProperties>("CanvasProperties");
    object<VideoProperties>("VideoProperties");
    // The name is fixed text, spelled with a constant's identifier where the type has the number
    // 4, so it cannot be derived from the type. Each ArchiveDirectory instantiation is a separate
    // C++ type and needs its own row.
    object<ArchiveDirectory<Preset, 4u>>("ArchiveDirectoryPresetPRESET_ARRAY_ID");
    object<LiveControlValue>("LiveControlValue");
    // Both this class and its nested Interface are named "Panel". A lookup by that name finds this
    // one, and Interface is told apart by its code.
    object<Panel>("Panel");
    value<Panel::Interface>("Panel");
    object<VideoInputState>("VideoInputState");
    object<VideoModeState>("VideoModeState");
    object<CanvasBackground>("CanvasBackground");
    object<LiveControlProfile>("LiveControlProfile");
    // Shares its name with the PositionPreset type above, which a lookup by name finds first.
    // Neither is a stored class, so only the order of the rows decides.
    value<GroupPlacement>("PositionPreset");
    value<Parameter>("Parameter");
    value<LiveControlProfileTemplate>("LiveControlProfileTemplate");
    value<LiveControlDef>("LiveControlDef");
    object<ConfiguredFixtures>("ConfiguredFixtures");
    value<ColourSpace>("ColourSpace");
    value<ColourParameters>("ColourParameters");
    object<PanelProgress>("PanelProgress");
    // The stored class comes before its nested TrunkState, which has the same name.
    object<PanelNetworkState>("PanelNetworkState");
    value<PanelNetworkState::TrunkState>("PanelNetworkState");
    value<ColourGains>("ColourGains");
    object<VideoTimingState>("VideoTimingState");
    value<PID>("PID");
    object<LiveControlState>("LiveControlState");
    object<StackingProperties>("StackingProperties");
    object<GuiState>("GuiState");
    object<Layer>("Layer");
    object<MirelModeData>("MirelModeData");
    object<LegacyProjectProperties>("LegacyProjectProperties");
    object<ArchiveImageData>("ArchiveImageData");
    object<MirelModeState>("MirelModeState");
    value<ColourReplace>("ColourReplace");
    value<ColourCorrection>("ColourCorrection");
    object<FixtureUsageTracker>("FixtureUsageTracker");
    object<GroupUsageTracker>("GroupUsageTracker");
    object<MirelItems>("MirelItems");
    object<MirelAdjacentFixtures>("MirelAdjacentFixtures");
    value<MirelSeam>("MirelSeam");
    value<MirelModule>("MirelModule");
    value<ColCalEntry>("ColCalEntry");
    value<FixTemplateKey>("FixTemplateKey");
    // Registered as "FixturePack", not under its C++ name. The last row of the table uses the same
    // name, so moving that row above this one would change what the name finds.
    value<FixturePackId>("FixturePack");
    value<ActiveAreaPreset>("ActiveAreaPreset");
    // Named after the tracker class, whose own row must stay above this one. The entries of
    // ConfiguredFixtures and GroupSlot further down follow the same pattern.
    value<TemplateUsage>("FixtureUsageTracker");
    value<NewProjectData>("NewProjectData");
    value<DorskProperties>("DorskProperties");
    object<DorskConfiguration>("DorskConfiguration");
    object<VideoSnapshotState>("VideoSnapshotState");
    object<RemoteAppState>("RemoteAppState");
    object<BaseFixture>("BaseFixture");
    value<ConfiguredFixtures::Entry>("ConfiguredFixtures");
    object<DorskFixture>("DorskFixture");
    object<VideoPipelineState>("VideoPipelineState");
    value<ChannelLoopState>("ChannelLoopState");
    object<FailoverProperties>("FailoverProperties");
    object<FailoverNetworkState>("FailoverNetworkState");
    value<ObsoleteMaskingPreset>("ObsoleteMaskingPreset");
    abstract<ObsoleteMaskProperties>("ObsoleteMaskProperties");
    value<ColourCurves>("ColourCurves");
    value<CanvasCapacity>("CanvasCapacity");
    // Three value types share this name: by name only Targets is found, while the input and output
    // targets are reached by their codes.
    value<Spectrel::Targets>("Spectrel");
    value<Spectrel::InputTargets>("Spectrel");
    value<Spectrel::OutputTargets>("Spectrel");
    value<SpectrelPreset>("SpectrelPreset");
    object<SpectrelState>("SpectrelState");
    // The registered name differs from the C++ name. Lookups compare this text, so renaming the
    // class must not change it.
    value<Chromaticities>("SpectrelGamut");
    object<FixtureTemplateState>("FixtureTemplateState");
    value<GroupSlot>("GroupUsageTracker");
    object<VideoInputUsageTracker>("VideoInputUsageTracker");
    object<OutputColorimetry>("OutputColorimetry");
    object<OutputColorimetryState>("OutputColorimetryState");
    object<PanelOutputState>("PanelOutputState");
    value<FrameRemappingSettings>("FrameRemappingSettings");
    object<IpControlProfile>("IpControlProfile");
    value<QuentSettings>("QuentSettings");
    value<ColourLut>("ColourLut");
    object<ColourLutData>("ColourLutData");
    object<ColourLut1dData>("ColourLut1dData");
    object<ColourLut3dData>("ColourLut3dData");
    object<CameraState>("CameraState");
    value<NameSet>("NameSet");
    value<OperatingModeEntry>("OperatingModeEntry");
    // Registered under the name of its namespace, not of the class.
    object<Calvio::CachedProfile>("Calvio");
    // The outer type leads, so the shared name finds it and not its two nested parts.
    value<HiddenMarkerParameters>("HiddenMarkerParameters");
    value<HiddenMarkerParameters::CommonControls>("HiddenMarkerParameters");
    value<HiddenMarkerParameters::ColourGain>("HiddenMarkerParameters");
    value<FanControlSettingEntry>("FanControlSettingEntry");
    // Code 301, while StackingProperties, many rows above, has 300: the rows are not sorted by
    // code, and a new one need not be placed by its number.
    object<StackingMemberState>("StackingMemberState");
    object<StackingCommunicationState>("StackingCommunicationState");
    object<FixtureErrors>("FixtureErrors");
    object<ProjectProperties>("ProjectProperties");
    object<TestPatternProperties>("TestPatternProperties");
    object<FrameImageMetadata>("FrameImageMetadata");
    object<FallbackFrame>("FallbackFrame");
    object<FrameImageData>("FrameImageData");
    object<ArchiveDirectory<FrameImageMetadata, 18u>>(
        "ArchiveDirectoryFrameImageMetadataFRAME_STORE_METADATA_ARRAY_ID");
    value<VeridelParameters>("VeridelParameters");
    object<SpectralPreviewPanelInfo>("SpectralPreviewPanelInfo");
    object<SpectralPreviewUiParams>("SpectralPreviewUiParams");
    object<SpectralPreviewOutput>("SpectralPreviewOutput");
    object<ArchiveDirectory<SpectralPreviewPanelInfo, 20u>>(
        "ArchiveDirectorySpectralPreviewPanelInfoSPECTRAL_PREVIEW_PARAMS_ARRAY_ID");
    // Must stay below FixturePackId, which holds the same name.
    value<FixturePackFixtureEntry>("FixturePack");
}

} // namespace

void registerObjectType(uint32_t code, const char *latin1Name, std::function<void *()> factory,
                        std::type_index createdType)
{
    // The name is copied into a QString, so the caller's text need only live for this call. The
    // factory is moved in and may be empty for a type that cannot be created.
    Archive::ClassRegistry::instance().registerClass(
        Archive::ClassRegistry::Entry{code, QString::fromLatin1(latin1Name), std::move(factory), createdType, nullptr});
}

namespace ZentavoObjects {

void registerTypes()
{
    static std::once_flag once;
    // Callers on several threads are safe to overlap: the later ones wait until the first has
    // finished, so each returns with the table complete. If the work throws, the flag stays unset
    // and the next call starts again from the top.
    std::call_once(once, [] {
        // Separate from the class registry: CanvasCapacity and PID are entered in both, FrameRate
        // only here. Qt finds a type by this text, as for queued signal arguments, so types in a
        // namespace are given their qualified names.
        qRegisterMetaType<CanvasCapacity>("CanvasCapacity");
        qRegisterMetaType<FrameRate>("FrameRate");
        qRegisterMetaType<TestPatternType>("TestPatternType");
        qRegisterMetaType<VideoInputKey>("VideoInputKey");
        qRegisterMetaType<PhaseOffsetType>("PhaseOffsetType");
        qRegisterMetaType<Veridel::Gains>("Veridel::Gains");
        qRegisterMetaType<Veridel::RgbfSpectra>("Veridel::RgbfSpectra");
        qRegisterMetaType<FixtureClass>("FixtureClass");
        qRegisterMetaType<PID>("PID");
        qRegisterMetaType<SeverityLevel>("SeverityLevel");
        qRegisterMetaType<FixtureErrorType>("FixtureErrorType");
        registerTable();
    });
}

} // namespace ZentavoObjects
