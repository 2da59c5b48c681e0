/*
 * Sets up an open project with the objects the endpoint handlers work on, then sends operations
 * through the controller as a client would, by path and body. The clock, the command executor and
 * the registry are global and refer to parts of the fixture, so SetUp installs them last and
 * TearDown detaches them before the database goes. The helpers beside that path commit changes
 * directly, outside the undo stack, and hand back copies of committed objects.
 */
#include "OverrideProject.h"

#include "remote_api/controller/TextCommand.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/FrameCaptureRequest.h"
#include "commands/helpers/FrameStoreDirectory.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include <QJsonDocument>
#include <QUuid>

using namespace RemoteApi;

namespace endpoint_test {

void OverrideProjectTest::SetUp()
{
    // storeFrame needs both frame store arrays, one for the metadata and one for the image data.
    project = std::make_unique<object_test::ProjectTestDatabase>(std::vector<Archive::ArrayDefinition>{
        {FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 24},
        {FRAME_STORE_DATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_data"), 24}});
    // The identifier is what makes the project count as open; closeProject takes it away again.
    Archive::setDatabaseUuid(QUuid::createUuid(), project->id());
    // Objects go in under the ids of their fixed references, which is how they are looked up
    // later.
    project->add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<FrameStoreDirectory>(), frameStoreDirectoryRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<FallbackFrame>(), fallbackFrameRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
    project->add(MISC_ARRAY_ID, std::make_unique<MirelModeData>(), mirelModeDataRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    project->add(ColourLutData::TableArrayId, std::make_unique<ColourLutData>(), ColourLutData::TableObjectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<OutputColorimetryState>(), outputColorimetryStateRef.objectId);
    // One key serves the input preset, the selected input and the locked input state, so all three
    // describe the same input.
    const VideoInputKey hdmi{VideoInputKey::Hdmi, 0};
    auto preset = std::make_unique<EditPreset>();
    std::unique_ptr<ColourPreset> part = std::make_unique<ColourPreset>();
    preset->setColourPreset(part);
    std::unique_ptr<ActiveAreaPreset> area = std::make_unique<ActiveAreaPreset>();
    preset->setActiveAreaPreset(area);
    auto input = std::make_unique<VideoInputPreset>(hdmi);
    // The window covers a full 1920 by 1080 picture.
    input->window = {0, 0, 1920, 1080};
    preset->setVideoInputPreset(input);
    preset->setVideoInput(hdmi);
    project->add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    auto state = std::make_unique<VideoInputState>();
    state->key = hdmi;
    state->locked = true;
    project->add(VIDEO_INPUT_ARRAY_ID, std::move(state));

    // Time is the fixture's own field, so a test moves it by hand. The callback holds this fixture
    // and is therefore cleared in TearDown.
    ZentavoOperations::setSnapshotRequestClock([this] { return now; });
    setPlatform(platformOf("Varro"));
    CommandExecutor::setInstance(&executor);
    // The tree has to be complete before the registry is installed over it.
    buildPathTree(tree, endPointPaths(), groupPaths(), collections());
    installRegistry(enumTypes(), endPointDescriptors(), groupHandlers(), tree);
}

void OverrideProjectTest::TearDown()
{
    CommandExecutor::setInstance(nullptr);
    ZentavoOperations::setSnapshotRequestClock({});
    // The undo commands go while the database they worked on still exists.
    stack.clear();
    // The registry was installed over this fixture's tree, so it is set up anew before the tree is
    // destroyed.
    initialiseRegistry();
    project.reset();
}

void OverrideProjectTest::setPlatform(std::shared_ptr<const PlatformDefinition> platform)
{
    executor.setPlatformDefinition(std::move(platform));
}

void OverrideProjectTest::closeProject()
{
    Archive::setDatabaseUuid(QUuid(), project->id());
}

Response OverrideProjectTest::run(quint8 operation, const QString &path, const QVariantMap &body)
{
    OperationInput input;
    input.operation = operation;
    input.path = splitPath(path, QLatin1Char('/'));
    input.body = body;
    // Every operation is sent as if it came from a Telnet client.
    input.source = ServerKind::Telnet;
    return controller.handleOperation(input);
}

Response OverrideProjectTest::set(const QString &path, const QVariant &value)
{
    return run(Operation::Set, path, {{QStringLiteral("value"), value}});
}

std::string OverrideProjectTest::json(const QJsonObject &object)
{
    // Compact output has no line breaks or padding, and the object keeps its keys sorted, so texts
    // compare directly.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

Archive::ObjectId OverrideProjectTest::storeFrame(double number, const QString &name)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // Opened before the directory is edited, so that the image data and its directory entry are
    // committed together.
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = name;
    auto data = std::make_unique<FrameImageData>();
    const QByteArray image(64, 'x');
    data->compressedImageData = *compressFrameImage(image);
    // The size before compression, 64 bytes here.
    data->originalSize = image.size();
    // The id received here is used again for the metadata, which is what ties a directory entry to
    // its image.
    Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
    directory.addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE, number);
    transaction.commit();
    return id;
}

VideoModeState OverrideProjectTest::videoMode()
{
    // The holder keeps the object alive until the copy is made. A missing object reads as a
    // default state.
    const Archive::ConstObjectPtr holder = Archive::getObject(videoModeStateRef);
    const auto *state = holder.as<VideoModeState>();
    return state ? *state : VideoModeState();
}

ColourPreset OverrideProjectTest::colour()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    // Without an edit preset or its colour part a default one is returned, so a test cannot tell
    // the two apart by this.
    return preset && preset->colourPreset ? *preset->colourPreset : ColourPreset();
}

void OverrideProjectTest::editColour(const std::function<void(ColourPreset &)> &change)
{
    // The edit preset must have its colour part, as the pointer is followed without a check.
    edit<EditPreset>(editPresetRef, [&change](EditPreset &preset) { change(*preset.colourPreset); });
}

} // namespace endpoint_test
