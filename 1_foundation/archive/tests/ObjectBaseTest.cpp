/*
 * Pins the exact bytes, registry codes and failure messages of the archive's stored objects,
 * references and directories, then the editing of a directory over a live database. The stream
 * tests write a value, compare it with hand-written big-endian bytes and usually read it back, so
 * a change of format fails even when writer and reader still agree with each other. They share the
 * process-wide class registry, which must know ProbeObject before an element of that class can be
 * read. The directory editing tests at the end also need a current database holding two committed
 * probes.
 */
#include "DatabaseTestSupport.h"
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ClassRegistry.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectElement.h"
#include "archive/ObjectFile.h"
#include "archive/ObjectRef.h"

#include "testing/Bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Archive::ClassRegistry;
using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::ProbeObject;
using archive_test::writtenBytes;
using testing_support::bytes;

// An empty type that serves only as a template argument, giving the directory under test a type id
// of its own.
struct PresetProbe
{ };

} // namespace

// The specialization has to be declared before ArchiveDirectory<PresetProbe, 4u> is first
// instantiated, and in a namespace enclosing the primary template, so the unnamed namespace is
// closed around it.
template<> struct ArchiveDirectoryTypeId<PresetProbe, 4u>
{
    static constexpr uint32_t value = 60110;
};

namespace {

using ProbeDirectory = ArchiveDirectory<PresetProbe, 4u>;

// Fills a directory through the maps its derived classes keep.
class AddedDirectory : public DirectoryBase
{
public:
    // Fills both maps without checking for duplicates, so numbers and ids must each be distinct.
    // After add(1, 7) and add(1, 8), number 1 would lead to 8 while id 7 still led to 1.
    void add(decimal number, Archive::ObjectId id)
    {
        m_byNumber[number] = id;
        m_byId[id] = number;
    }
};

// Needs no database: registering the probe class is enough for the stream and file tests, and
// repeating it before each test is harmless because registerClass runs its body once.
class ObjectBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ProbeObject::registerClass(); }
};

TEST_F(ObjectBaseTest, ArchiveClassesAreRegistered)
{
    ClassRegistry &registry = ClassRegistry::instance();
    EXPECT_EQ(registry.tagName(52), QStringLiteral("ObjectBase"));
    EXPECT_EQ(registry.tagName(53), QStringLiteral("DirectoryBase"));
    EXPECT_EQ(registry.tagName(55), QStringLiteral("ObjectTag"));

    // The base class can be created by its code, but it has no object id and its clone is null; a
    // stored class has to override clone, as ProbeObject does.
    std::unique_ptr<Archive::ObjectBase> bare = registry.create(52);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->typeId(), 52u);
    EXPECT_EQ(bare->id(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bare->clone(), nullptr);

    EXPECT_TRUE(registry.create<DirectoryBase>(53)->byNumber().empty());
    std::unique_ptr<Archive::ObjectRef> ref = registry.create<Archive::ObjectRef>(55);
    EXPECT_EQ(*ref, Archive::ObjectRef(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(ref->isNull());
    // A reference is a value, not a stored object.
    EXPECT_THROW(registry.create(55), std::runtime_error);
    // A code can be registered once only; even the same name under the same code is refused.
    EXPECT_EQ(failure([&] { registry.registerAbstract(52, QStringLiteral("ObjectBase")); }),
              "Duplicate registration for code 52");
}

TEST_F(ObjectBaseTest, ObjectElement)
{
    // A null object is a lone two-byte tag, 0x0012, with nothing after it.
    EXPECT_BYTES(writtenBytes([](OutStream &out) { Archive::writeObjectElement(out, nullptr); }), bytes({0x00, 0x12}));

    const ProbeObject probe(3, QStringLiteral("a"));
    const QByteArray written = writtenBytes([&](OutStream &out) { Archive::writeObjectElement(out, &probe); });
    // 0xEAC4 is 60100, the probe's code; then come the value 3, the name's length in bytes (2) and
    // one UTF-16 unit, 0x0061. The object id is not part of the element, which is why the object
    // read back has none.
    EXPECT_BYTES(written, bytes({0xEA, 0xC4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0x61}));

    // The null element appended here shows that reading the probe stops exactly at its end: a byte
    // too many or too few would spoil the second read.
    BytesInStream in(written + bytes({0x00, 0x12}));
    std::unique_ptr<Archive::ObjectBase> read = Archive::readObjectElement(in.stream());
    auto *readProbe = dynamic_cast<ProbeObject *>(read.get());
    ASSERT_TRUE(readProbe);
    EXPECT_EQ(readProbe->value, 3);
    EXPECT_EQ(readProbe->name, QStringLiteral("a"));
    EXPECT_EQ(readProbe->id(), Archive::INVALID_OBJECT);
    EXPECT_EQ(Archive::readObjectElement(in.stream()), nullptr);
    EXPECT_EQ(in.stream().bytesLeft(), 0u);

    // 0xEAC5 is 60101, one above the probe's code and not registered. 0x0033 below is 51, a code
    // that is registered but cannot be created, and it fails with a different message.
    BytesInStream unknown(bytes({0xEA, 0xC5, 0, 0}));
    EXPECT_EQ(failure([&] { Archive::readObjectElement(unknown.stream()); }), "Bad registry lookup, id 60101");
    BytesInStream abstract(bytes({0x00, 0x33}));
    EXPECT_EQ(failure([&] { Archive::readObjectElement(abstract.stream()); }),
              "Trying to make an abstract object, id 51");
}

TEST_F(ObjectBaseTest, OldStreamsHoldTheEmptyBaseBlock)
{
    // The same probe, value 9 and a null name (length 0xFFFFFFFF), around the version limit: 403
    // expects the tag 0x0034 (52, ObjectBase) first, while 404 and the highest 16-bit version
    // start directly with the value.
    struct Case
    {
        uint16_t version;
        QByteArray data;
    } cases[] = {
        {403, bytes({0x00, 0x34, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF})},
        {404, bytes({0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF})},
        {0xFFFF, bytes({0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        BytesInStream in(c.data, c.version);
        ProbeObject probe;
        probe.read(in.stream());
        EXPECT_EQ(probe.value, 9);
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
    }
    // A version-403 reader meeting the fields directly finds no base block.
    BytesInStream missing(bytes({0, 0, 0, 9}), 403);
    // The first two bytes, 0x0000, are taken for the opening tag, where 52 is required.
    ProbeObject probe;
    EXPECT_EQ(failure([&] { probe.read(missing.stream()); }),
              "Tag mismatch when trying to read opening tag ObjectBase");
}

TEST_F(ObjectBaseTest, ObjectReferenceStream)
{
    // The constructor takes database, array, object, but the stream starts with the array and ends
    // with the database, so three different values are used to expose a swap. 300 is 0x012C.
    const Archive::ObjectRef ref(7, 2, 300);
    const QByteArray written = writtenBytes([&](OutStream &out) { out << ref; });
    // Array id, object id, database id.
    EXPECT_BYTES(written, bytes({0, 0, 0, 2, 0, 0, 0x01, 0x2C, 0, 0, 0, 7}));
    BytesInStream in(written);
    Archive::ObjectRef read;
    in.stream() >> read;
    EXPECT_EQ(read, ref);
    EXPECT_FALSE(read.isNull());
    // An invalid object id alone makes a reference null, even with a usable database and array.
    EXPECT_TRUE(Archive::ObjectRef(0, 2, Archive::INVALID_OBJECT).isNull());
    // Within one database the array id is compared before the object id: array 2, object 5 sorts
    // before array 3, object 0.
    EXPECT_LT(Archive::ObjectRef(0, 2, 5), Archive::ObjectRef(0, 3, 0));
}

TEST_F(ObjectBaseTest, DirectoryStream)
{
    // Both maps are written even when empty, each as the tag 0x0008 and a 32-bit count of 0.
    EXPECT_BYTES(writtenBytes([](OutStream &out) { DirectoryBase().write(out); }),
                 bytes({0x00, 0x08, 0, 0, 0, 0, 0x00, 0x08, 0, 0, 0, 0}));

    AddedDirectory directory;
    // Added in descending order of both number and id, so the ascending order in the bytes below
    // must come from the maps' keys and not from insertion.
    directory.add(1.5, 7);
    directory.add(-1, 2);
    const QByteArray written = writtenBytes([&](OutStream &out) { directory.write(out); });
    EXPECT_BYTES(written,
                 bytes({
                     0x00, 0x08, 0, 0, 0,    2, // by number: two pairs in ascending number
                     0xBF, 0xF0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 2, // -1 -> 2
                     0x3F, 0xF8, 0, 0, 0,    0,    0, 0, 0, 0, 0, 7, // 1.5 -> 7
                     0x00, 0x08, 0, 0, 0,    2, // by id: two pairs in ascending id
                     0,    0,    0, 2, 0xBF, 0xF0, 0, 0, 0, 0, 0, 0, // 2 -> -1
                     0,    0,    0, 7, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, // 7 -> 1.5
                 }));

    BytesInStream in(written);
    DirectoryBase read;
    read.read(in.stream());
    EXPECT_EQ(read.byNumber(), directory.byNumber());
    EXPECT_EQ(read.byId(), directory.byId());
    EXPECT_EQ(read.objectIdOf(1.5), 7u);
    // Lookup needs an exact match. 1.25 lies between the entries -1 and 1.5, and 2 lies past the
    // last one; neither falls back to a neighbour.
    EXPECT_EQ(read.objectIdOf(1.25), Archive::INVALID_OBJECT);
    EXPECT_EQ(read.objectIdOf(2), Archive::INVALID_OBJECT);

    // A repeated key overwrites the entry read before.
    BytesInStream repeated(bytes({0x00, 0x08, 0, 0, 0, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 1,
                                  0x3F, 0xF0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 9, 0x00, 0x08, 0, 0, 0, 0}));
    DirectoryBase overwritten;
    overwritten.read(repeated.stream());
    EXPECT_EQ(overwritten.objectIdOf(1), 9u);
    EXPECT_EQ(overwritten.byNumber().size(), 1u);

    // The count 0x10000000 is 268435456, with four bytes left behind it. It is checked against the
    // remaining data, so a damaged count gives this message instead of a long read or a huge
    // allocation.
    BytesInStream huge(bytes({0x00, 0x08, 0x10, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(failure([&] { DirectoryBase().read(huge.stream()); }),
              "Count 268435456 exceeds the data left in the stream");
}

TEST_F(ObjectBaseTest, ArchiveDirectoryObject)
{
    ProbeDirectory directory;
    EXPECT_EQ(directory.typeId(), 60110u);
    EXPECT_EQ(ProbeDirectory::arrayId, 4u);
    // The bytes nest the base classes: tag 0x0034 (52, ObjectBase), tag 0x0035 (53,
    // DirectoryBase), then the two empty maps. Reading them as version 300 below shows that an old
    // stream version accepts the same layout.
    const QByteArray written = writtenBytes([&](OutStream &out) { directory.write(out); });
    EXPECT_BYTES(written, bytes({0x00, 0x34, 0x00, 0x35, 0x00, 0x08, 0, 0, 0, 0, 0x00, 0x08, 0, 0, 0, 0}));
    BytesInStream in(written, 300);
    ProbeDirectory read;
    read.read(in.stream());
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    // The copy must keep the concrete directory type, unlike the null clone of a bare ObjectBase.
    std::unique_ptr<Archive::ObjectBase> copy = read.clone();
    EXPECT_NE(dynamic_cast<ProbeDirectory *>(copy.get()), nullptr);
}

TEST_F(ObjectBaseTest, SingleObjectFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.bin");
    auto probe = std::make_shared<ProbeObject>(42, QStringLiteral("x"));
    ASSERT_TRUE(Archive::writeObjectFile(Archive::ConstObjectPtr(probe), path, true, 502));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The comparison skips the first eight bytes. 0x01F6 is the stream version 502 passed to
        // the writer, and 0x0036 (54) is the block tag before the probe's own code, 0xEAC4.
        const QByteArray content = file.readAll();
        // Header, "ArchiveFileObjectPtr" block, then the object element.
        EXPECT_BYTES(content.mid(8), bytes({0x01, 0xF6, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x36, 0xEA, 0xC4,
                                            0,    0,    0,    42,   0,    0,    0,    2,    0,    0x78}));
    }
    Archive::ConstObjectPtr read = Archive::readObjectFile(path, true, 502);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.as<ProbeObject>()->value, 42);

    EXPECT_FALSE(Archive::readObjectFile(path, true, 501)) << "a file newer than accepted gives nothing";
    EXPECT_FALSE(Archive::readObjectFile(dir.filePath("missing.bin"), true, 502));
    EXPECT_FALSE(Archive::readObjectFile(dir.path(), true, 502)) << "a directory is not an object file";

    // Writing a null object succeeds, yet reading it gives an empty handle, just as a missing or
    // too new file does. A caller cannot tell these cases apart by the handle alone.
    const QString nullPath = dir.filePath("null.bin");
    ASSERT_TRUE(Archive::writeObjectFile(Archive::ConstObjectPtr(), nullPath, true, 502));
    EXPECT_FALSE(Archive::readObjectFile(nullPath, true, 502));

    // Parent folders are not created; the write reports false.
    EXPECT_FALSE(Archive::writeObjectFile(Archive::ConstObjectPtr(probe), dir.filePath("no/dir/x.bin"), true, 502));
}

// A directory numbering the probes of the content array.
using ContentDirectory = Directory<ProbeObject, archive_test::ContentArray>;

// Starts each test with two committed probes: value 10 under number 1 and value 20 under number
// 2.5.
class DirectoryEditTest : public archive_test::DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first because it creates the database whose id is made
        // current next. The tests below rely on that through CURRENT_DATABASE and through
        // transactions opened without an id.
        DatabaseTest::SetUp();
        Archive::setCurrentDatabaseId(databaseId);
        ids = addCommitted({10, 20});
        EXPECT_TRUE(directory.enter(1, ids[0]));
        EXPECT_TRUE(directory.enter(2.5, ids[1]));
    }

    std::vector<Archive::ObjectId> ids;
    ContentDirectory directory;
};

TEST_F(DirectoryEditTest, ANumberOrAnIdIsEnteredOnce)
{
    EXPECT_FALSE(directory.enter(1, 77)) << "the number is taken";
    // Number 3 is free, so only the id, already entered under 1, can cause the refusal. The
    // relation stays one to one in both directions.
    EXPECT_FALSE(directory.enter(3, ids[0])) << "the id has a number";
    EXPECT_EQ(directory.numberOf(ids[1]), 2.5);
    EXPECT_FALSE(directory.numberOf(77));
    // Erasing returns the id that held the number, or INVALID_OBJECT when there was none, and
    // clears the entry in both directions.
    EXPECT_EQ(directory.eraseNumber(4), Archive::INVALID_OBJECT);
    EXPECT_EQ(directory.eraseNumber(1), ids[0]);
    EXPECT_EQ(directory.objectIdOf(1), Archive::INVALID_OBJECT);
    EXPECT_FALSE(directory.numberOf(ids[0]));
}

TEST_F(DirectoryEditTest, AnObjectRemovedByNumberComesBackOnlyToAFreeNumber)
{
    Archive::ConstObjectPtr removed;
    {
        Archive::EditTransaction transaction;
        EXPECT_FALSE(directory.removeByNumber(Archive::CURRENT_DATABASE, 9)) << "no entry";
        // Removes the object from the array as well as its directory entry. The returned handle
        // keeps the object usable after the commit, which the restoring below depends on.
        removed = directory.removeByNumber(Archive::CURRENT_DATABASE, 2.5);
        transaction.commit();
    }
    ASSERT_TRUE(removed);
    // The -1 comes from valueOf when the handle holds no probe: the id can still be asked for, but
    // its object is gone.
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(archive_test::ContentArray, ids[1])), -1);
    EXPECT_FALSE(directory.numberOf(ids[1]));

    struct Case
    {
        const char *name;
        Archive::ConstObjectPtr object;
        decimal number;
    };
    // Each case breaks one condition only: number 3 is free but there is no object, and the
    // removed object is real but number 1 belongs to the first probe.
    const Case refused[] = {{"no object", Archive::ConstObjectPtr(), 3}, {"number taken", removed, 1}};
    for (const Case &c : refused) {
        // A new transaction for each case, left without a commit because the insertion is expected
        // to throw.
        Archive::EditTransaction transaction;
        try {
            directory.insertRestored(c.object, Archive::CURRENT_DATABASE, c.number);
            ADD_FAILURE() << c.name;
        } catch (const Archive::archive_exception &error) {
            EXPECT_EQ(error.code(), Archive::DirectoryRestoredInvalidObject) << c.name;
        }
    }
    EXPECT_FALSE(directory.numberOf(ids[1])) << "nothing entered by a refusal";
    {
        Archive::EditTransaction transaction;
        // The object returns under its earlier id, not a new one, so references that hold the id
        // find value 20 again.
        directory.insertRestored(removed, Archive::CURRENT_DATABASE, 2.5);
        transaction.commit();
    }
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(archive_test::ContentArray, ids[1])), 20) << "under its id";
    EXPECT_EQ(directory.objectIdOf(2.5), ids[1]);
}

} // namespace
