/*
 * Builds and dismantles the surroundings in which the endpoint handlers' tests run. SetUp fills a
 * new project database, gives the executor a platform definition and makes it the current
 * instance, then builds the path tree and installs it in the registry with the descriptors. Tests
 * then send operations through the controller, and prepare or inspect project objects with the
 * archive helpers, which work on the database directly and so leave the undo stack alone. The
 * executor instance and the registry outlive a single fixture, so TearDown has to replace both
 * before the next test.
 */
#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/registry/EndPointDescriptor.h"
#include "remote_api/registry/RegistryTables.h"

#include "archive/ArchiveException.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/VideoProperties.h"

#include <QUuid>

using namespace RemoteApi;

namespace endpoint_test {

EndPointDescriptorTable globalColourDescriptors()
{
    struct Row
    {
        EndPointId id;
        const char *title;
        ValueType type;
        Access access;
        // The bounds keep the type of their literals: 0 and 100 of "Blue Gain" are integer
        // variants although the value is a Float, while 0.2 and 4.0 of "Output Gamma" are doubles.
        // The Boolean rows give {}, which makes two invalid variants.
        std::pair<QVariant, QVariant> range;
        qint32 precision;
    };
    const Row rows[] = {
        {233, "Output Brightness", Type::Integer, AccessCode::ReadWrite, {-1, 10000}, -1},
        {6, "Brightness Limit Enabled", Type::Boolean, AccessCode::ReadOnly, {}, -1},
        {5, "Brightness Limit Value", Type::Integer, AccessCode::ReadOnly, {0, 10000}, -1},
        {260, "Calvio Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {234, "Output Colour Temperature", Type::Integer, AccessCode::ReadWrite, {2000, 11000}, -1},
        {112, "Extended Bit Depth Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {247, "Blue Gain", Type::Float, AccessCode::ReadWrite, {0, 100}, 2},
        {248, "Green Gain", Type::Float, AccessCode::ReadWrite, {0, 100}, 2},
        {249, "Intensity Gain", Type::Float, AccessCode::ReadWrite, {0, 100}, 2},
        {250, "Red Gain", Type::Float, AccessCode::ReadWrite, {0, 100}, 2},
        {246, "Output Gamma", Type::Float, AccessCode::ReadWrite, {0.2, 4.0}, 2},
        {251, "Overdrive Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {205, "Highlight Out Of Gamut Pixels Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {206, "Highlight Overbright Pixels Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {80, "Umbrel Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {366, "Veridel Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {317, "Blue Spectral Balance", Type::Float, AccessCode::ReadWrite, {-100, 100}, -1},
        {316, "Spectral Balance Enabled", Type::Boolean, AccessCode::ReadWrite, {}, -1},
        {318, "Green Spectral Balance", Type::Float, AccessCode::ReadWrite, {-100, 100}, -1},
        {319, "Red Spectral Balance", Type::Float, AccessCode::ReadWrite, {-100, 100}, -1},
        {320, "Spectral Boost", Type::Float, AccessCode::ReadWrite, {1.0, 5.0}, -1},
        {321, "Spectral Preference", Type::Float, AccessCode::ReadWrite, {0, 100}, -1},
    };
    EndPointDescriptorTable table;
    for (const Row &row : rows) {
        // The id is both the key and a part of the descriptor, so the two agree. What a Row
        // doesn't carry is the same for each endpoint: empty strings, empty lists and NoEnum.
        table.emplace(row.id,
                      EndPointDescriptor(row.id, QString::fromLatin1(row.title), row.type, row.access, QString(),
                                         QString(), {}, {}, NoEnum, row.range, row.precision));
    }
    return table;
}

Response telnetOperation(RemoteIoController &controller, quint8 operation, const QString &path, const QVariantMap &body)
{
    OperationInput input;
    input.operation = operation;
    input.path = splitPath(path, QLatin1Char('/'));
    input.body = body;
    input.source = ServerKind::Telnet;
    return controller.handleOperation(input);
}

// The match is exact and case-sensitive, and each call makes a new definition. Another name, such
// as "varro", gives null, which setPlatform takes as no definition, so a misspelt model doesn't
// fail here.
std::shared_ptr<const PlatformDefinition> platformOf(const std::string &model)
{
    if (model == "Varro")
        return std::make_shared<VarroPlatformDefinition>();
    if (model == "Orlen")
        return std::make_shared<OrlenPlatformDefinition>();
    if (model == "Casko")
        return std::make_shared<CaskoPlatformDefinition>();
    if (model == "Ferro")
        return std::make_shared<FerroPlatformDefinition>();
    if (model == "Dunlo")
        return std::make_shared<DunloPlatformDefinition>();
    return nullptr;
}

void EndPointProjectTest::SetUp()
{
    project = std::make_unique<object_test::ProjectTestDatabase>();
    // The random identifier is what makes the database count as open; closeProject later puts the
    // null one in its place.
    Archive::setDatabaseUuid(QUuid::createUuid(), project->id());
    project->add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
    auto preset = std::make_unique<EditPreset>();
    std::unique_ptr<ColourPreset> part = std::make_unique<ColourPreset>();
    // The colour part has to be there, as editColour dereferences it without a check.
    preset->setColourPreset(part);
    project->add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
    project->add(MISC_STATE_ARRAY_ID, std::make_unique<OutputColorimetryState>(), outputColorimetryStateRef.objectId);

    setPlatform(platformOf("Varro"));
    CommandExecutor::setInstance(&executor);
    // The tree is filled first because installRegistry takes it as an argument.
    buildPathTree(tree, endPointPaths(), groupPaths(), collections());
    installRegistry(enumTypes(), descriptors, groupHandlers(), tree);
}

void EndPointProjectTest::TearDown()
{
    CommandExecutor::setInstance(nullptr);
    // Members are destroyed in reverse order of declaration, which would end the project before
    // the stack. Clearing here destroys the commands while their database still exists.
    stack.clear();
    initialiseRegistry();
    project.reset();
}

void EndPointProjectTest::setPlatform(std::shared_ptr<const PlatformDefinition> platform)
{
    executor.setPlatformDefinition(std::move(platform));
}

void EndPointProjectTest::closeProject()
{
    Archive::setDatabaseUuid(QUuid(), project->id());
}

// Gives a copy. An object of another type or a preset without a colour part yields a default
// ColourPreset, so default values in the result don't prove that the part exists.
ColourPreset EndPointProjectTest::colour()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    return preset && preset->colourPreset ? *preset->colourPreset : ColourPreset();
}

void EndPointProjectTest::editColour(const std::function<void(ColourPreset &)> &change)
{
    edit<EditPreset>(editPresetRef, [&change](EditPreset &preset) { change(*preset.colourPreset); });
}

void EndPointProjectTest::remove(const Archive::ObjectRef &ref)
{
    Archive::EditTransaction transaction;
    Archive::removeObject(ref.arrayId, Archive::getObject(ref));
    transaction.commit();
}

// The removal is committed on its own before the new object is added, so for a moment the id is
// empty.
void EndPointProjectTest::put(Archive::ArrayId array, std::unique_ptr<Archive::ObjectBase> object, Archive::ObjectId id)
{
    const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, array, id);
    bool present = true;
    try {
        present = bool(Archive::getObject(ref));
    } catch (const Archive::archive_exception &) {
        // An absent object may show as a null pointer or as an exception; both mean there is
        // nothing to remove. The removal itself stays outside the try, so its errors reach the
        // test.
        present = false;
    }
    if (present)
        remove(ref);
    project->add(array, std::move(object), id);
}

} // namespace endpoint_test
