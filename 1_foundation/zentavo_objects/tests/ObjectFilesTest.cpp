/*
 * Takes the sample objects through storage and back, comparing what each one writes before and
 * after rather than its fields. One test uses a file per object in binary and text, another a
 * single stream holding all elements in a row, and the last a project database with fixed
 * references. Every test registers the types first, because objects are created from their type
 * codes.
 */
#include "ObjectSamples.h"
#include "ObjectTestSupport.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectElement.h"
#include "archive/ObjectFile.h"

#include "testing/Bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;

// Gives the object's serialised form, which the tests compare in place of an equality operator; a
// field that write() leaves out is therefore not checked.
QByteArray currentBytes(const Archive::ObjectBase &object)
{
    return streamOf([&](OutStream &out) { object.write(out); });
}

// Project files and text exports hold objects as elements of their codes; both encodings must
// give the same object back.
TEST(ObjectFilesTest, EveryStoredClassReadsBackFromBinaryAndTextFiles)
{
    ZentavoObjects::registerTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const object_test::Sample &sample : object_test::storedObjectSamples()) {
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(testing::Message() << sample.name << (binary ? " binary" : " text"));
            const Archive::ConstObjectPtr object(sample.make());
            // The sample name becomes the file name, as in "CanvasProperties (second).txt", so it
            // must suit the file system.
            const QString path =
                dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(sample.name), binary ? "bin" : "txt"));
            ASSERT_TRUE(Archive::writeObjectFile(object, path, binary, ProjectStreamVersion));
            const Archive::ConstObjectPtr read = Archive::readObjectFile(path, binary, ProjectStreamVersion);
            // Ends the test on a null result, which the lines below would dereference.
            ASSERT_TRUE(read);
            EXPECT_EQ(read->typeId(), object->typeId());
            EXPECT_BYTES(currentBytes(*read), currentBytes(*object));
        }
    }
}

TEST(ObjectFilesTest, ElementsOfEveryStoredClassAndDirectory)
{
    ZentavoObjects::registerTypes();
    std::vector<std::unique_ptr<Archive::ObjectBase>> objects;
    for (const object_test::Sample &sample : object_test::storedObjectSamples())
        objects.push_back(sample.make());
    // These objects are made by the registry from their codes, in their default state, and not
    // from a sample.
    for (uint32_t directory : {110u, 327u, 345u})
        objects.push_back(Archive::ClassRegistry::instance().create(directory));
    const QByteArray stream = streamOf([&](OutStream &out) {
        for (const auto &object : objects)
            Archive::writeObjectElement(out, object.get());
    });
    BytesInStream in(stream, ProjectStreamVersion);
    for (const auto &object : objects) {
        // Elements come back in the order they were written; one that took too many or too few
        // bytes would upset the next.
        const std::unique_ptr<Archive::ObjectBase> read = Archive::readObjectElement(in.stream());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->typeId(), object->typeId());
        EXPECT_EQ(currentBytes(*read), currentBytes(*object)) << object->typeId();
    }
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
}

// The project set-up puts the single-instance objects at their references.
TEST(ObjectFilesTest, WellKnownReferencesResolveInAProjectDatabase)
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("project");
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId databaseId =
        Archive::createDatabase(settings,
                                {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                 {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    // The calls below name no database, so they depend on the current one.
    Archive::setCurrentDatabaseId(databaseId);
    {
        Archive::EditTransaction transaction;
        for (const Archive::ObjectRef &ref : {editPresetRef, dorskConfigurationRef, canvasPropertiesRef}) {
            // The codes belong to EditPreset, DorskConfiguration and CanvasProperties; a further
            // reference in the list needs its own branch, or it would get 108.
            const uint32_t code = ref == editPresetRef ? 221 : ref == dorskConfigurationRef ? 175 : 108;
            Archive::ObjectId id = ref.objectId;
            Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(Archive::ClassRegistry::instance().create(code)));
            EXPECT_EQ(id, ref.objectId);
        }
        transaction.commit();
    }
    EXPECT_TRUE(Archive::getObject(editPresetRef).as<EditPreset>());
    // Most users read the edit preset as a preset.
    EXPECT_TRUE(Archive::getObject(editPresetRef).as<Preset>());
    EXPECT_TRUE(Archive::getObject(dorskConfigurationRef).as<DorskConfiguration>());
    EXPECT_TRUE(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>());
    // Reached even when a check above fails, since EXPECT does not leave the test.
    Archive::destroyDatabase(databaseId);
}

} // namespace
