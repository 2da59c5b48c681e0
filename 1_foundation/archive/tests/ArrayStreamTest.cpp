/*
 * Checks how arrays of versioned object slots are written to and read from streams and files. A
 * test gets a fresh database and temporary folder, fills arrays through transactions or by loading
 * slots directly, writes them out, clears them and reads them back, comparing a one-line text of
 * value, sequence and stamp per slot. Hand-made blocks with wrong counts, indexes or duplicates
 * exercise the refusals. Slots must be cleared before a load, since a slot that holds an object
 * refuses another, and the fixture's file loads hold all database locks.
 */
#include "DatabaseTestSupport.h"
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/BinaryOutStream.h"
#include "archive/Database.h"
#include "archive/DatabaseCallbacks.h"
#include "archive/EditTransaction.h"
#include "archive/StreamFiles.h"
#include "archive/TypeCodes.h"

#include "os/files/FileSystem.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/MemoryLimit.h"

#include <QDataStream>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Archive::Array;
using Archive::ArrayId;
using Archive::ConstObjectPtr;
using Archive::ObjectId;
using archive_test::BytesInStream;
using archive_test::codeOf;
using archive_test::probe;
using archive_test::ProbeObject;
using archive_test::valueOf;
using archive_test::writtenBytes;
using testing_support::bytes;
using testing_support::folderEntries;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// A stored class that remembers the id its stream's context named while it was read.
class ContextProbe : public Archive::ObjectBase
{
public:
    static constexpr uint32_t Code = 60120;
    // Takes no bytes from the stream, so a record of this class ends right after its code; it just
    // keeps what the stream offers as context 0.
    void read(InStream &in) override { contextId = in.context(0); }
    uint32_t typeId() const override { return Code; }
    std::unique_ptr<Archive::ObjectBase> clone() const override { return std::make_unique<ContextProbe>(*this); }
    QVariant contextId;
};

// The ids of the table in SetUp, one for each storage layout: one file, files of 100 slots, one
// file per slot, text, and run-time state that is not saved.
constexpr ArrayId Single = 1;
constexpr ArrayId Chunked = 2;
constexpr ArrayId Ones = 3;
constexpr ArrayId Textual = 4;
constexpr ArrayId State = 5;

// Gives each test its own database and folder, so slot ids start at 0 and a folder listing holds
// nothing left by another test.
class ArrayStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeObject::registerClass();
        // SetUp runs again for each test, while the registry is shared by them all, so the class
        // is registered on the first run alone.
        static std::once_flag once;
        std::call_once(once, [] {
            Archive::ClassRegistry::instance().registerObjectClass<ContextProbe>(ContextProbe::Code,
                                                                                 QStringLiteral("ContextProbe"));
        });
        // In the format word, bit 31 means binary and bit 30 text, and the low bits give the slots
        // per file: 0x80000000 | 100 is binary in files of 100 slots, while 0 there means a single
        // file. 0x3FFFFFFF has neither top bit and is not saved. The last number is the capacity,
        // so 1000 allows the indexes 0 to 999.
        const std::vector<Archive::ArrayDefinition> table = {
            {Single, 0x80000000u, QStringLiteral("single"), 1000},
            {Chunked, 0x80000000u | 100, QStringLiteral("chunked"), 1000},
            {Ones, 0x80000000u | 1, QStringLiteral("ones"), 10},
            {Textual, 0x40000000u, QStringLiteral("textual"), 1000},
            {State, 0x3FFFFFFFu, QStringLiteral("state"), 100},
            {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
        };
        databaseId = Archive::createDatabase(archive_test::testSettings(), table);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { archive_test::destroyAllDatabases(); }

    Archive::Database &db() { return Archive::database(databaseId); }
    Array &array(ArrayId id) { return db().array(id); }

    void addObjects(ArrayId arrayId, int count)
    {
        Archive::EditTransaction transaction(databaseId);
        for (int i = 0; i < count; ++i) {
            // INVALID_OBJECT leaves the choice of id to the array; in a fresh array the objects
            // get the ids 0, 1, 2 and so on, equal to their values.
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(arrayId, id, Archive::ObjectPtr(probe(i, QString("object %1").arg(i))), databaseId);
        }
        transaction.commit();
    }
    void changeObject(ArrayId arrayId, ObjectId id, qint32 value)
    {
        Archive::EditTransaction transaction(databaseId);
        Archive::editObject(arrayId, id, databaseId).as<ProbeObject>()->value = value;
        transaction.commit();
    }
    // The records as "index:value/sequence/stamp" ("-" for no object), for one comparison.
    std::string slotsOf(ArrayId arrayId)
    {
        std::string text;
        Array &a = array(arrayId);
        for (ObjectId i = 0; i < a.slotCount(); ++i) {
            // Empty slots are printed too, because their sequence and stamp must survive a round
            // trip: an empty slot 1 with sequence 2 and stamp 0 gives "1:-/2/0".
            const ConstObjectPtr slot = a.slot(i);
            text += std::to_string(i) + ":" + (slot ? std::to_string(valueOf(slot)) : std::string("-")) + "/" +
                std::to_string(slot.sequence()) + "/" + std::to_string(slot.stamp()) + " ";
        }
        return text;
    }
    void save(ArrayId arrayId, bool saveAll = false, bool rewriteAllowed = true)
    {
        // 502 is the stream version written, and the same number is the newest one that load
        // accepts. The null pointer means that no hooks are called.
        array(arrayId).save(502, QDir(dir.path()), saveAll, nullptr, rewriteAllowed);
    }
    Archive::VersionsSeen load(ArrayId arrayId)
    {
        Archive::VersionsSeen seen;
        Archive::Database::AllLocks locks(db());
        array(arrayId).load(QDir(dir.path()), 502, seen);
        return seen;
    }
    void reload(ArrayId arrayId)
    {
        // load takes the same locks again while these are held, so the locks must allow a second
        // acquisition by the same thread. Clearing comes first because loading into occupied slots
        // is refused.
        Archive::Database::AllLocks locks(db());
        array(arrayId).clear();
        load(arrayId);
    }

    QTemporaryDir dir;
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

// Recorded by the save hooks (plain function pointers).
std::vector<std::string> hookCalls;

void arrayStarted(Archive::DatabaseId, ArrayId arrayId, uint32_t count)
{
    hookCalls.push_back("array " + std::to_string(arrayId) + " count " + std::to_string(count));
}

void objectStarted(Archive::DatabaseId, ArrayId, uint32_t index)
{
    hookCalls.push_back("slot " + std::to_string(index));
}

TEST_F(ArrayStreamTest, BlockBytes)
{
    Array &a = array(Single);
    // The stamp 0x5F5E1000 is 1600000000 in decimal, which is how slotsOf prints it further down.
    a.setLoadedSlot(0, probe(7, "a"), 3, 0x5F5E1000);
    a.setLoadedSlot(1, nullptr, 2, 0);
    // The range is half-open: 0 and 2 write the slots 0 and 1, and the block begins with their
    // count, 2.
    const QByteArray block = writtenBytes([&](OutStream &out) { a.writeContents(out, 0, 2, nullptr); });
    EXPECT_BYTES(block,
                 bytes({
                     0x00, 0x33, // "ArchiveArray"
                     0x00, 0x00, 0x00, 0x02, // two slot records
                     0x00, 0x34, // "ObjectBase": slot 0
                     0x00, 0x00, 0x00, 0x00, // index
                     0x00, 0x00, 0x00, 0x03, // sequence
                     0x5F, 0x5E, 0x10, 0x00, // stamp
                     0xEA, 0xC4, // the object's code, 60100
                     0x00, 0x00, 0x00, 0x07, // its value
                     0x00, 0x00, 0x00, 0x02, 0x00, 0x61, // its name "a"
                     0x00, 0x34, // slot 1
                     0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, // "NULL"
                 }));

    // Read back: the empty slot keeps its sequence, so the next add at its id carries the next.
    {
        // The block is read back into the same array, so its slots are emptied first; slot 0 would
        // otherwise refuse its record.
        Archive::Database::AllLocks locks(db());
        a.clear();
        BytesInStream in(block);
        a.readContents(in.stream());
    }
    EXPECT_EQ(slotsOf(Single), "0:7/3/1600000000 1:-/2/0 ");
    Archive::EditTransaction transaction(databaseId);
    // Naming an id asks for exactly that slot instead of a free one.
    ObjectId id = 1;
    Archive::addObject(Single, id, Archive::ObjectPtr(probe(9)), databaseId);
    transaction.commit();
    // The empty slot came back with sequence 2, so the add carries 3. Had the empty record been
    // dropped, the new object would start again at 1.
    EXPECT_EQ(Archive::getObject(Single, 1, databaseId).sequence(), 3u);
}

TEST_F(ArrayStreamTest, WritingCallsTheHooks)
{
    addObjects(Single, 3);
    // The list is global, so calls recorded earlier would otherwise mix with those of this write.
    hookCalls.clear();
    Archive::DatabaseCallbacks hooks;
    hooks.arrayStarted = arrayStarted;
    hooks.objectStarted = objectStarted;
    // Writing the slots 1 and 2 of three reports a count of 2, the size of the range, but the
    // objects are reported by their index in the array, not by their place in the range.
    writtenBytes([&](OutStream &out) { array(Single).writeContents(out, 1, 3, &hooks); });
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"array 1 count 2", "slot 1", "slot 2"}));
}

TEST_F(ArrayStreamTest, ReadingSetsTheContextAndRefusesDuplicates)
{
    // Builds an array block from free pairs of index and code, so that it can hold what an array
    // would not write, such as the same index twice. The records have sequence 1, stamp 2 and an
    // object without data.
    auto withSlots = [](std::initializer_list<std::pair<quint32, uint32_t>> records) {
        return writtenBytes([&](OutStream &out) {
            out.beginType(Archive::TypeCode::ArchiveArray, true);
            out << quint32(records.size());
            for (const auto &[index, code] : records) {
                out.beginType(Archive::TypeCode::ObjectBase, true);
                out << index << quint32(1) << quint32(2);
                out.beginType(code, true);
                out.endType(code);
                out.endType(Archive::TypeCode::ObjectBase);
            }
            out.endType(Archive::TypeCode::ArchiveArray);
        });
    };
    Archive::Database::AllLocks locks(db());
    {
        BytesInStream in(withSlots({{5, ContextProbe::Code}}));
        array(Single).readContents(in.stream());
        // While an object is read, context 0 holds the index of its slot, here 5. The object's id
        // is also taken from that index, as the next line checks.
        EXPECT_EQ(array(Single).slot(5).as<ContextProbe>()->contextId, QVariant(quint32(5)));
        EXPECT_EQ(array(Single).slot(5)->id(), 5u);
        EXPECT_FALSE(in.stream().context(0).isValid()) << "reset after the object";
    }
    // The second record for slot 8 fails because the first already put an object there. Nothing is
    // undone, so a caller must expect a partly filled array after a failed read.
    BytesInStream twice(withSlots({{8, ContextProbe::Code}, {8, ContextProbe::Code}}));
    EXPECT_EQ(codeOf([&] { array(Single).readContents(twice.stream()); }), Archive::ArrayLoadError);
    EXPECT_TRUE(array(Single).slot(8)) << "the records read before stay";

    // Index 1000 is the first one outside the capacity of 1000.
    BytesInStream beyond(withSlots({{1000, ContextProbe::Code}}));
    EXPECT_EQ(codeOf([&] { array(Single).readContents(beyond.stream()); }), Archive::ArrayLoadError);

    // A count larger than the data can hold is refused before anything is read.
    BytesInStream lying(bytes({0x00, 0x33, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_THROW(array(Single).readContents(lying.stream()), std::runtime_error);
}

// The slot count of an array block is checked against the bytes left before a slot is read or
// sized: in a child whose memory is held small, a reader that made room for the slots first would
// run out of memory instead.
TEST_F(ArrayStreamTest, AHostileSlotCountIsRefusedBeforeAnythingIsReserved)
{
    const struct
    {
        const char *what;
        // In the second case 16 bytes follow the count. That is the size of one record with an
        // empty slot (block code, index, sequence, stamp and object code: 2 + 4 + 4 + 4 + 2), so a
        // count of 2 cannot be true.
        QByteArray block;
        const char *failure;
    } cases[] = {
        {"every slot", bytes({0x00, 0x33, 0xFF, 0xFF, 0xFF, 0xFF}),
         "Count 4294967295 exceeds the data left in the stream"},
        {"one slot record too many",
         bytes({0x00, 0x33, 0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x00, 0x00}),
         "Count 2 exceeds the data left in the stream"},
    };
    for (const auto &c : cases) {
        // The three layouts share the block format, so the refusal must not depend on how an array
        // is stored.
        for (const ArrayId id : {Single, Chunked, State}) {
            const std::string outcome = testing_support::outcomeUnderMemoryLimit([&] {
                BytesInStream in(c.block);
                array(id).readContents(in.stream());
            });
            EXPECT_EQ(outcome, c.failure) << c.what << " in array " << id;
        }
    }
}

// A slot record's index is checked against the array's capacity before the slots are sized to
// hold it: in a child whose memory is held small, an index far beyond would otherwise make room
// for billions of slots. The last slot of the capacity still loads.
TEST_F(ArrayStreamTest, ASlotIndexBeyondTheCapacityIsRefusedBeforeTheSlotsGrow)
{
    const auto oneNullSlotAt = [](quint32 index) {
        // The array block with a count of 1, the slot's block, index, sequence 1, stamp 0, "Null".
        QByteArray block;
        // QDataStream writes big-endian by default, the byte order of the blocks, so the fields
        // can be streamed as plain integers.
        QDataStream out(&block, QIODevice::WriteOnly);
        out << quint16(Archive::TypeCode::ArchiveArray) << quint32(1) << quint16(Archive::TypeCode::ObjectBase) << index
            << quint32(1) << quint32(0) << quint16(Archive::TypeCode::Null);
        return block;
    };
    for (const ArrayId id : {Single, Chunked, State}) {
        const auto capacity = quint32(array(id).capacity());
        const auto refusal = [&](quint32 index) {
            // Spells out the whole message, so the error must name the refused index, the array
            // and the database, not just carry the right code.
            return "Archive error " + std::to_string(Archive::ArrayLoadError) + " (ObjId " + std::to_string(index) +
                ", ArrayId " + std::to_string(id) + ", dbId " + std::to_string(databaseId) + ")";
        };
        const struct
        {
            // For a capacity of 1000 the indexes are 999, which loads, then 1000, the first one
            // refused, and one near the top of the 32-bit range, where adding to the index could
            // wrap around.
            quint32 index;
            std::string outcome;
        } cases[] = {
            {capacity - 1, "no exception"},
            {capacity, refusal(capacity)},
            {0xFFFFFFF0u, refusal(0xFFFFFFF0u)},
        };
        for (const auto &c : cases) {
            const std::string outcome = testing_support::outcomeUnderMemoryLimit([&] {
                BytesInStream in(oneNullSlotAt(c.index));
                array(id).readContents(in.stream());
            });
            EXPECT_EQ(outcome, c.outcome) << "index " << c.index << " in array " << id;
        }
    }
}

TEST_F(ArrayStreamTest, StreamsOfTheWholeArray)
{
    addObjects(Single, 2);
    addObjects(State, 2);
    EXPECT_EQ(array(Single).changed().count(), 2u);
    // The second argument says whether the change marks stay: after true both marks are still set,
    // after false there are none. The bytes are the same either way, so the marks do not influence
    // what is written.
    const QByteArray kept = writtenBytes([&](OutStream &out) { array(Single).saveToStream(&out, true, nullptr); });
    EXPECT_EQ(array(Single).changed().count(), 2u);
    const QByteArray cleared = writtenBytes([&](OutStream &out) { array(Single).saveToStream(&out, false, nullptr); });
    EXPECT_EQ(kept, cleared);
    EXPECT_EQ(array(Single).changed().count(), 0u);
    EXPECT_TRUE(writtenBytes([&](OutStream &out) { array(State).saveToStream(&out, false, nullptr); }).isEmpty())
        << "run-time state is not written";

    const std::string before = slotsOf(Single);
    Archive::Database::AllLocks locks(db());
    array(Single).clear();
    BytesInStream in(cleared);
    array(Single).loadFromStream(&in.stream());
    EXPECT_EQ(slotsOf(Single), before);
    BytesInStream nothing{QByteArray()};
    // An array that writes nothing must also accept an empty stream without throwing, or the two
    // directions would not match.
    array(State).loadFromStream(&nothing.stream());
}

TEST_F(ArrayStreamTest, FilesOfEveryLayoutRoundTrip)
{
    // Ones has a capacity of 10 and writes one file per slot, so it gets 3 objects. The 250 of the
    // others fill two chunks of 100 and half of a third.
    for (ArrayId id : {Single, Chunked, Ones, Textual})
        addObjects(id, id == Ones ? 3 : 250);
    // Gives one slot a history, and the removal below leaves an empty slot with a sequence, so the
    // round trip covers more than freshly added objects.
    changeObject(Single, 4, 44);
    {
        Archive::EditTransaction transaction(databaseId);
        Archive::removeObject(Chunked, Archive::getObject(Chunked, 7, databaseId), databaseId);
        transaction.commit();
    }
    std::map<ArrayId, std::string> before;
    for (ArrayId id : {Single, Chunked, Ones, Textual}) {
        before[id] = slotsOf(id);
        save(id);
        EXPECT_EQ(array(id).changed().count(), 0u);
    }
    // Run-time state is saved without an error but leaves no file, as the listing below shows.
    save(State);
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"chunked", "ones", "single.bin", "textual.txt"}));
    // A chunk file is named for its full range even when it is partly filled: the objects 200 to
    // 249 are in 200-299.bin.
    EXPECT_EQ(folderEntries(dir.filePath("chunked")), (QStringList{"0-99.bin", "100-199.bin", "200-299.bin"}));
    EXPECT_EQ(folderEntries(dir.filePath("ones")), (QStringList{"0.bin", "1.bin", "2.bin"}));
    EXPECT_TRUE(readFileBytes(dir.filePath("textual.txt")).startsWith("<?xml"));

    for (ArrayId id : {Single, Chunked, Ones, Textual}) {
        SCOPED_TRACE(id);
        reload(id);
        EXPECT_EQ(slotsOf(id), before[id]);
        EXPECT_FALSE(array(id).formatMismatch);
    }
    EXPECT_EQ(archive_test::codeOf([&] { load(Chunked); }), Archive::ArrayLoadError)
        << "loading into slots that hold objects";
    array(Chunked).clear();
    // The result maps each stream version found to the arrays that had it.
    EXPECT_EQ(load(Chunked), (Archive::VersionsSeen{{502, {Chunked}}}));
}

TEST_F(ArrayStreamTest, OnlyChangedChunksAreWritten)
{
    addObjects(Chunked, 250);
    save(Chunked);
    // Files that a save must not touch are marked: rewriting them would replace the mark.
    for (const char *name : {"0-99.bin", "200-299.bin"})
        ASSERT_TRUE(writeFileBytes(dir.filePath(QString("chunked/") + name), "untouched"));
    const QByteArray middle = readFileBytes(dir.filePath("chunked/100-199.bin"));

    // Slot 120 lies in the chunk 100 to 199, so that file alone may change.
    changeObject(Chunked, 120, 1200);
    save(Chunked);
    EXPECT_EQ(readFileBytes(dir.filePath("chunked/0-99.bin")), "untouched");
    EXPECT_EQ(readFileBytes(dir.filePath("chunked/200-299.bin")), "untouched");
    EXPECT_NE(readFileBytes(dir.filePath("chunked/100-199.bin")), middle);

    save(Chunked);
    EXPECT_EQ(readFileBytes(dir.filePath("chunked/0-99.bin")), "untouched") << "nothing changed, nothing written";

    // saveAll writes every chunk and keeps the marks.
    changeObject(Chunked, 5, 50);
    save(Chunked, true);
    EXPECT_NE(readFileBytes(dir.filePath("chunked/200-299.bin")), "untouched");
    // The mark of slot 5 is still there after a full save, so such a save does not count as the
    // one that clears the changes.
    EXPECT_EQ(array(Chunked).changed().count(), 1u);
}

// Files in another layout than the array's are read, flagged, and replaced at the next save.
TEST_F(ArrayStreamTest, MismatchedFilesAreRewritten)
{
    addObjects(Single, 5);
    const std::string records = slotsOf(Single);
    // Switches the array to another format just for one full save and then restores it, which
    // leaves files on disk that no longer fit the configured layout. The full save is needed
    // because slots without a change mark must be written too.
    auto writeAs = [&](uint32_t format) {
        const uint32_t configured = array(Single).format();
        array(Single).configure("single", format, &db());
        save(Single, true);
        array(Single).configure("single", configured, &db());
    };
    const struct
    {
        const char *name;
        // With 2 slots per file the five objects go into a folder named "single" instead of
        // single.bin; the text format gives single.txt.
        uint32_t writtenFormat;
        QStringList leftover;
    } cases[] = {
        {"chunk files for a single file", 0x80000000u | 2, {"single"}},
        {"text for binary", 0x40000000u, {"single.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        deletePath(dir.path(), true);
        writeAs(c.writtenFormat);
        EXPECT_EQ(folderEntries(dir.path()), c.leftover);
        reload(Single);
        EXPECT_EQ(slotsOf(Single), records);
        EXPECT_TRUE(array(Single).formatMismatch);
        // The last argument withholds the permission to replace files of another layout, so the
        // old files must stay as they are.
        save(Single, false, false);
        EXPECT_EQ(folderEntries(dir.path()), c.leftover) << "no rewrite without permission";
        save(Single);
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"single.bin"});
        EXPECT_FALSE(array(Single).formatMismatch);
        reload(Single);
        EXPECT_EQ(slotsOf(Single), records);
    }

    // Chunk files named for another chunk size.
    addObjects(Chunked, 120);
    save(Chunked);
    const QString folder = dir.filePath("chunked");
    deletePath(folder, true);
    array(Chunked).configure("chunked", 0x80000000u | 50, &db());
    save(Chunked, true);
    array(Chunked).configure("chunked", 0x80000000u | 100, &db());
    // The 120 objects need three files of 50 slots. The listing is sorted as text, which puts
    // "100-149" before "50-99".
    EXPECT_EQ(folderEntries(folder), (QStringList{"0-49.bin", "100-149.bin", "50-99.bin"}));
    reload(Chunked);
    EXPECT_TRUE(array(Chunked).formatMismatch);
    save(Chunked);
    // The rewrite must also remove the files of the old chunk size; otherwise the same slots would
    // be on disk twice under different names.
    EXPECT_EQ(folderEntries(folder), (QStringList{"0-99.bin", "100-199.bin"}));
}

TEST_F(ArrayStreamTest, MissingAndBrokenFiles)
{
    EXPECT_TRUE(load(Single).empty()) << "no file is an empty array, not an error";
    EXPECT_EQ(array(Single).slotCount(), 0u);

    ASSERT_TRUE(writeFileBytes(dir.filePath("single.bin"), "not a stream"));
    EXPECT_EQ(archive_test::failure([&] { load(Single); }), "Error file not in valid format");

    addObjects(Chunked, 10);
    // Saves with stream version 600, while load accepts up to 502, so reading must stop with the
    // version error instead of trying to interpret the data.
    array(Chunked).save(600, QDir(dir.path()), true, nullptr, true);
    EXPECT_THROW(load(Chunked), version_exception);
}

} // namespace
