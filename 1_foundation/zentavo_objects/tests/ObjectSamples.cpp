/*
 * Supplies the filled-in objects that the storage tests write and read back. Each entry pairs a
 * name with a function that builds a fresh object, so a test owns what it gets and cannot disturb
 * another. The values are picked to expose losses: negative and tiny numbers, large unsigned ones,
 * embedded zero bytes, reserved characters in names, and different values in neighbouring fields.
 * The list itself is built once, on the first request, and shared by reference from then on.
 */
#include "ObjectSamples.h"

#include "FixtureTemplateSamples.h"

#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasBackground.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QImage>

namespace object_test {

namespace {

// Builds the list in one braced expression. The vector copies its elements out of the initializer
// list, so a Sample has to stay copyable, and its function must not capture anything that can only
// be moved.
std::vector<Sample> makeSamples()
{
    // Names identify the sample in failure messages and also become file names. A class may appear
    // more than once, under a different name, when one object cannot show every mix-up of its
    // fields.
    return {
        {"FixtureTemplate", [] { return sampleFixtureTemplate(); }},
        {"FixtureTemplateState", [] { return sampleFixtureTemplateState(); }},
        {"Fixture",
         [] {
             auto fixture = std::make_unique<Fixture>(4);
             // The members are set after construction, so what the constructor leaves at its
             // default and is not listed here is stored with that default.
             fixture->nodeAddress = 0x1234;
             fixture->links = {{0, 1}, {255, 2}};
             // The length is given because the data holds a zero byte: without it the array would
             // end after the three characters before the zero. The characters themselves are ones
             // that markup reserves, and 0xFF is not valid UTF-8, so text storage has to encode
             // the value.
             fixture->parameterValues = {{PID{0x31, 0}, QByteArray("<&>\x00\xFF", 5)}};
             // A negative and a very small coordinate. Written with six fixed decimals, 1e-9 would
             // turn into 0.000000 and be lost.
             fixture->position = QPointF(-1.5, 1e-9);
             // 45.125 is 45 and one eighth, which binary floating point holds exactly, so a
             // difference after reading cannot be blamed on the literal.
             fixture->rotation = -45.125;
             fixture->zOrder = 7;
             fixture->layerId = 3;
             fixture->groupId = 2;
             fixture->locked = true;
             return fixture;
         }},
        {"BaseFixture",
         [] {
             auto fixture = std::make_unique<BaseFixture>(9);
             fixture->links = {{1, 3}};
             return fixture;
         }},
        {"DorskFixture",
         [] {
             auto fixture = std::make_unique<DorskFixture>(5);
             // The top bit is set, so the address does not fit a signed 64-bit number, and each
             // hexadecimal digit is different, so a swapped or dropped part shows.
             fixture->nodeAddress = 0xFEDCBA9876543210ull;
             return fixture;
         }},
        {"DorskConfiguration",
         [] {
             auto configuration = std::make_unique<DorskConfiguration>();
             DorskProperties unit;
             // The angle brackets test that names are escaped in text files.
             unit.name = QStringLiteral("Stage left <1>");
             unit.screenBrightness = 0;
             configuration->setProperties({2, 1}, unit);
             return configuration;
         }},
        {"CanvasProperties",
         [] {
             auto canvas = std::make_unique<CanvasProperties>();
             canvas->capacity = CanvasCapacity(QSize(7680, 1080), FrameRate(59.94, true));
             // Has to follow the assignment above, which replaces the whole capacity and would
             // reset this flag.
             canvas->capacity.ultraLowLatency = true;
             canvas->pixelPitch = 2.604;
             canvas->unit = CanvasUnit::Millimeters;
             // Red, green, blue and alpha all differ, so channels read back in another order give
             // a different colour.
             canvas->gridColour = QColor(0x12, 0x34, 0x56, 0x78);
             canvas->gridSpacing = 25;
             canvas->backgroundScale = 0.5;
             // Written out of their declared order: neighbours differ here, and the pair the first
             // sample leaves equal differs in the second.
             canvas->editsEnabled = false;
             canvas->backgroundVisible = true;
             canvas->groupNamesVisible = false;
             return canvas;
         }},
        {"CanvasProperties (second)",
         [] {
             auto canvas = std::make_unique<CanvasProperties>();
             canvas->interpolated = true;
             canvas->hdrEnabled = false;
             // The three flags are false, true, false in the first sample and true, false, false
             // here. Exchanging edits with group names changes nothing there, but gives false,
             // false, true here.
             canvas->editsEnabled = true;
             canvas->backgroundVisible = false;
             canvas->groupNamesVisible = false;
             return canvas;
         }},
        {"CanvasBackground",
         [] {
             auto background = std::make_unique<CanvasBackground>();
             // 300 bytes are more than a length of one byte can express, as that ends at 255.
             background->image = QByteArray(300, '\x7F');
             return background;
         }},
        {"ArchiveImageData",
         [] {
             auto image = std::make_unique<ArchiveImageData>();
             // The eight bytes of the PNG signature. They include a carriage return and line
             // feeds, so any conversion of line ends on the way would change the data.
             image->data = QByteArray("\x89PNG\r\n\x1A\n", 8);
             return image;
         }},
        {"FailoverProperties",
         [] {
             auto properties = std::make_unique<FailoverProperties>();
             properties->enabled = true;
             properties->role = FailoverRole::Backup;
             // Neighbouring modes differ, so a shift by one place is noticed.
             properties->modes = {false, true, false, true};
             // The two timeouts differ, so exchanging them would show.
             properties->partnerTimeout = 7;
             properties->partnerVideoTimeout = 12;
             return properties;
         }},
        {"FailoverNetworkState",
         [] {
             auto state = std::make_unique<FailoverNetworkState>();
             state->active = true;
             state->setPartnerRole(FailoverRole::Primary);
             state->setPartnerSerial(QStringLiteral("S-17"));
             // A letter outside ASCII and an ampersand: the name survives only if the text
             // encoding and the escaping both work.
             state->setPartnerName(QStringLiteral("Ünit & 2"));
             state->setPartnerAbsenceDuration(5);
             state->setPartnerVideoAbsenceDuration(9);
             return state;
         }},
        {"FallbackFrame",
         [] {
             auto frame = std::make_unique<FallbackFrame>();
             frame->enabled = true;
             frame->frame = 23;
             return frame;
         }},
        {"LiveControlProfile",
         [] {
             // The template is filled with both parameters before the profile is constructed from
             // it; the channel settings further down come last, on the finished profile.
             LiveControlProfileTemplate desk;
             desk.name = QStringLiteral("Desk <A&B>");
             LiveControlDef hue;
             hue.code = 2;
             hue.width = 16;
             hue.byteOrder = 1;
             // A negative minimum must keep its sign.
             hue.minimum = -180;
             hue.target = 1;
             desk.addParameter(hue);
             // A default definition next to the filled one, so that the list holds two unlike
             // entries and their order matters.
             desk.addParameter(LiveControlDef());
             auto profile = std::make_unique<LiveControlProfile>(desk);
             profile->enabled = true;
             profile->protocol = 3;
             profile->universe = 7;
             profile->setStartAddress(509);
             profile->setChannelVideoInputs({0}, VideoInputKey{6, 1});
             profile->setChannelGroups({1}, 4);
             return profile;
         }},
        {"LiveControlValue",
         [] {
             auto value = std::make_unique<LiveControlValue>();
             value->code = 17;
             value->target = 2;
             value->group = 3;
             // Minus one eighth is exact in binary and checks both the sign and the fraction.
             value->value = -0.125;
             return value;
         }},
        {"LiveControlState",
         [] {
             auto state = std::make_unique<LiveControlState>();
             state->signalPresent = true;
             return state;
         }},
        {"MirelModeData",
         [] {
             auto data = std::make_unique<MirelModeData>();
             // The four flags alternate, so exchanging any two neighbours in this list gives a
             // different object.
             data->seamCorrectionEnabled = false;
             data->moduleCmsEnabled = true;
             data->hideAdjustments = false;
             data->fineControls = true;
             data->selectionMask = -3;
             return data;
         }},
        {"MirelModeState",
         [] {
             auto state = std::make_unique<MirelModeState>();
             state->imageActive = true;
             return state;
         }},
        {"MirelItems",
         [] {
             auto items = std::make_unique<MirelItems>(2199, 5, 2, 3);
             // One seam is selected and one module highlighted, at different indices, so the two
             // lists and the two flags cannot be taken for each other.
             items->seams[4].selected = true;
             items->modules[5].highlighted = true;
             return items;
         }},
        {"MirelAdjacentFixtures",
         [] {
             auto adjacent = std::make_unique<MirelAdjacentFixtures>();
             // Two entries under one key, one with a negative member, so the nested list has to
             // keep its length, order and signs.
             adjacent->adjacency[3] = {{4, -1, 2}, {5, 0, 0}};
             adjacent->linkItems = {1, -2};
             adjacent->pendingTransmission[9] = {7};
             adjacent->finishRequested = true;
             adjacent->fixturesPending = 2;
             return adjacent;
         }},
        {"ProjectProperties",
         [] {
             auto properties = std::make_unique<ProjectProperties>();
             properties->freezeButtonFrame = 12;
             properties->setLoopRedundant(31, true);
             properties->blackoutFadeTime = 0;
             return properties;
         }},
        {"RemoteAppState",
         [] {
             auto state = std::make_unique<RemoteAppState>();
             // One input is stored as true and the other as false, so the values must stay with
             // their keys.
             state->setInputThumbnail(VideoInputKey{2, 0}, true);
             state->setInputThumbnail(VideoInputKey{6, 3}, false);
             state->active = true;
             return state;
         }},
        {"Layer",
         [] {
             auto layer = std::make_unique<Layer>();
             // Quotation marks inside the name check that text storage does not take them for the
             // end of the value.
             layer->name = QStringLiteral("Layer \"2\"");
             layer->index = -100;
             layer->visible = false;
             // The fixtures are added in descending order, and 0 is among them, so an id of zero
             // must not be dropped as if it were absent.
             layer->addFixture(2199);
             layer->addFixture(0);
             return layer;
         }},
        {"GuiState",
         [] {
             auto view = std::make_unique<GuiState>();
             // 65535 is the largest value of an unsigned 16-bit number; in a signed one it would
             // come back as -1.
             view->zoomLevel = 65535;
             view->viewCentre = QPointF(-12.25, 1e-7);
             return view;
         }},
        {"IpControlProfile",
         [] {
             auto profile = std::make_unique<IpControlProfile>();
             profile->enabled = true;
             profile->telnetPort = 0;
             return profile;
         }},
        {"LegacyProjectProperties",
         [] {
             auto legacy = std::make_unique<LegacyProjectProperties>();
             // Components are 16 bits wide here. Reduced to eight bits, 1 and 3 would both become
             // 0, so the colour survives only at full depth, even though its alpha is 0.
             legacy->colour2 = QColor::fromRgba64(1, 0xFFFF, 3, 0);
             legacy->patternValue = 2;
             // All 32 bits are set, which a signed 32-bit reading would turn into -1.
             legacy->projectFlags = 0xFFFFFFFF;
             return legacy;
         }},
        {"StackingProperties",
         [] {
             auto properties = std::make_unique<StackingProperties>();
             properties->mode = StackingMode::Member;
             properties->stackingName = QStringLiteral("Stack & <1>");
             // Index 8 is the ninth position, one more than a single byte of flags could hold;
             // index 0 covers the other end.
             properties->setStackGroupEnabled(8, true);
             properties->setStackGroupEnabled(0, true);
             return properties;
         }},
        {"StackingMemberState",
         [] {
             auto state = std::make_unique<StackingMemberState>();
             state->joinedLeader = true;
             state->leaderName = QStringLiteral("Leader");
             // The serial is text: treated as a number it would lose its leading zeros and become
             // 42.
             state->leaderSerial = QStringLiteral("0042");
             state->leaderStackingName = QStringLiteral("Stack B");
             state->setStackGroupActive(3, true);
             return state;
         }},
        {"StackingCommunicationState",
         [] {
             auto state = std::make_unique<StackingCommunicationState>();
             // Bit 31 and bit 3 are set, so the flags must be handled as unsigned 32-bit data.
             state->errorFlags = 0x80000008u;
             state->values[QStringLiteral("blackout")] = QStringLiteral("1");
             // An entry with an empty key is still an entry and must not be skipped.
             state->values[QString()] = QStringLiteral("empty key");
             return state;
         }},
        {"VideoProperties",
         [] {
             auto properties = std::make_unique<VideoProperties>();
             properties->setGenlockSettings({VideoInputKey::Sdi, 2}, FrameRate(59.94, true), PhaseOffsetType::Angle,
                                            90.5);
             FrameRemappingSettings colour;
             colour.setColour(QColor(1, 2, 3, 4));
             properties->setFrameRemappingSettings(2, colour);
             properties->quentSettings.mode = QuentMode::Angle;
             properties->quentSettings.darkTime = QuentSettings::MsAsDouble(1.25);
             // Both arguments are above 64, so the vector reaches past a single 64-bit word.
             properties->hiddenMarkers.outputFrames = makeBitvector(70, 66);
             // The length of 2 is needed because the data starts with a zero byte; taken as a C
             // string it would be empty.
             properties->hiddenMarkers.imageFile = {QStringLiteral("m<&>.png"), QByteArray("\x00\x01", 2)};
             // Only one tracker of one override is changed, so the value must return under the
             // same key and index while the others keep their defaults.
             properties->hiddenMarkerOverrides[12].starTracker[1].markerSeed = 9;
             // Text files do not tell a null byte array from an empty one.
             properties->hiddenMarkerOverrides[12].imageFile.data = QByteArray("m");
             properties->hiddenMarkerLockEnabled = true;
             return properties;
         }},
        {"CameraState",
         [] {
             auto state = std::make_unique<CameraState>();
             state->connection = CameraState::Connected;
             // Neither this angle nor the frame rate below has an exact binary form, so reading
             // must arrive at the same nearest value for the bytes to match.
             state->shutterAngle = 172.8;
             state->frameRate = 23.976;
             return state;
         }},
        {"TestPatternProperties",
         [] {
             auto properties = std::make_unique<TestPatternProperties>();
             // Four different 16-bit components that would all become 0 at eight bits per channel.
             properties->customColour = QColor::fromRgba64(1, 2, 3, 4);
             properties->gradientOrientation = Qt::Vertical;
             return properties;
         }},
        {"VideoSnapshotState",
         [] {
             auto state = std::make_unique<VideoSnapshotState>();
             // The request is made first and completed afterwards with an image. The numbers 1 to
             // 6 are all different, so exchanged arguments would be visible in the stored state.
             state->requestAreaWithTarget(QRect(1, 2, 3, 4), 5, 6);
             // This format has ten bits per colour channel. The green value 20000 of 65535 becomes
             // about 312 of 1023, a finer step than the 78 of 255 that eight bits would keep.
             QImage image(3, 2, QImage::Format_RGB30);
             image.fill(QColor::fromRgba64(100, 20000, 65535, 65535));
             state->complete(image, 0);
             return state;
         }},
        {"FrameImageMetadata",
         [] {
             auto metadata = std::make_unique<FrameImageMetadata>();
             // The cast makes this an unsigned 32-bit number, where a plain 4 would be an int.
             metadata->name = quint32(4);
             metadata->imageFormat = QByteArray(40, '\x01');
             metadata->imageSize = QSize(3840, 2160);
             metadata->highBitDepth = true;
             metadata->nativeColourTargets.setGamut(Spectrel::RgbTargets::DciP3);
             return metadata;
         }},
        {"FrameImageData",
         [] {
             auto data = std::make_unique<FrameImageData>();
             const QByteArray image(5000, '\x42');
             // If compression gives no result, the sample holds an empty array instead of failing
             // here.
             data->compressedImageData = compressFrameImage(image).value_or(QByteArray());
             // Records the size before compression, 5000, and not the length of the stored data.
             data->originalSize = image.size();
             return data;
         }},
        {"FixtureUsageTracker",
         [] {
             auto tracker = std::make_unique<FixtureUsageTracker>();
             tracker->fixtureCount = 12;
             tracker->rootNodeCount = 2;
             // The same key is used for the usage and the index, and its two fractional values are
             // the ones listed in the pitches below.
             tracker->templateUsage[FixTemplateKey(5, 5, 0x032c)] = TemplateUsage{3, 12, 2.5, 3.125};
             tracker->templateIndices[FixTemplateKey(5, 5, 0x032c)] = 6;
             tracker->rootNodeTemplates.set(4);
             // The key needs more than 32 bits, so a shortened one would come back as a different
             // node.
             tracker->nodeFixtures[0x0011223344550000ull] = 9;
             tracker->pitches = {2.5, 3.125};
             return tracker;
         }},
        {"GroupUsageTracker",
         [] {
             auto tracker = std::make_unique<GroupUsageTracker>();
             tracker->groupSlots[1] = GroupSlot{17, 3};
             // Uses 17 again, the first value of the slot above, so the two containers describe
             // matching data.
             tracker->presetsOfGroup[17] = {2, 5};
             return tracker;
         }},
        {"VideoInputUsageTracker",
         [] {
             auto tracker = std::make_unique<VideoInputUsageTracker>();
             // Input 3 is added before input 1, with different connectors, so each must keep its
             // own key.
             tracker->addInput(3, VideoInputKey{VideoInputKey::Hdmi, 1});
             tracker->addInput(1, VideoInputKey{VideoInputKey::Sdi, 0});
             return tracker;
         }},
        {"OutputColorimetry",
         [] {
             // Only the key and the luminance are set; the colorimetry is constructed from this
             // template and then adjusted through its setters.
             FixtureTemplate fixtureTemplate;
             fixtureTemplate.key = FixTemplateKey(5, 5, 0x032c);
             fixtureTemplate.luminance = 1500;
             auto colorimetry = std::make_unique<OutputColorimetry>(fixtureTemplate);
             Chromaticities output;
             output.setRed({0.64, 0.33});
             output.setGreen({0.3, 0.6});
             output.setBlue({0.15, 0.06});
             colorimetry->setOutputChromaticities(output);
             // The same chromaticities serve as the output and as the only gamut in the list.
             colorimetry->setGamuts({output});
             colorimetry->setBlendPercent(30);
             PqLuminanceSettings settings;
             settings.overrideMaxCll = true;
             settings.maxCll = 700;
             colorimetry->setPqSettings(settings);
             return colorimetry;
         }},
        {"OutputColorimetryState",
         [] {
             auto state = std::make_unique<OutputColorimetryState>();
             state->setLuminance(0, 900);
             state->setLuminance(4, 1200);
             // Called after both luminances are set, so the limits are updated with both in place.
             state->updateLimits();
             return state;
         }},
        {"SpectrelState",
         [] {
             auto state = std::make_unique<SpectrelState>();
             state->modeEnabled = true;
             state->highlightOutOfGamut = true;
             state->showTargetOnDrag = SpectrelState::ShowTargetOnDrag::Sticky;
             // Only the luminance is set, so a gamut with otherwise default contents has to be
             // stored as well.
             Chromaticities gamut;
             gamut.setLuminance(820.0);
             state->achievableGamut = gamut;
             return state;
         }},
        {"SpectralPreviewUiParams",
         [] {
             auto params = std::make_unique<SpectralPreviewUiParams>();
             params->temperature = 3200;
             params->selectedBatchHash = 0x0BADF00D;
             return params;
         }},
        {"SpectralPreviewOutput",
         [] {
             auto output = std::make_unique<SpectralPreviewOutput>();
             // Halves of halves, all exact in binary, while the values of group 4 below are not.
             output->global.values = {0.5, 0.25, 0.125, 0.0625};
             output->groups[4].values = {0.1, 0.2, 0.3, 0.4};
             return output;
         }},
        {"SpectralPreviewPanelInfo",
         [] {
             auto info = std::make_unique<SpectralPreviewPanelInfo>();
             info->name = QStringLiteral("Batch 7");
             info->batchHash = 7;
             info->params = Veridel::defaultRgbfPanelParams();
             return info;
         }},
    };
}

} // namespace

const std::vector<Sample> &storedObjectSamples()
{
    // Initialised on the first call, which the language makes safe between threads, and kept until
    // the program ends, so the returned reference stays valid.
    static const std::vector<Sample> samples = makeSamples();
    return samples;
}

} // namespace object_test
