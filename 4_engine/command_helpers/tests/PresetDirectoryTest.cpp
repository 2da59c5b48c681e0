/*
 * Tests the directory that maps preset numbers to object ids and back, together with the cursors
 * that walk the presets. Edits go through editDirectory, which runs them in one transaction and
 * turns an archive exception into its code, so a test can state an expected refusal as a plain
 * value. Results are then read back from committed state through directoryNow, or compared as
 * whole-project snapshots where nothing may change. NaN and the infinities recur as inputs because
 * none of them may become a key. The last test checks the copying of a fixture template.
 */
#include "command_helpers/PresetDirectory.h"

#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace command_test;

constexpr double Infinity = std::numeric_limits<double>::infinity();
const double NotANumber = std::nan("");

// The static handle outlives the call, so the returned reference does not hang on a local one.
// Later calls pass the same handle, so fetch the directory again after a commit instead of keeping
// an older reference. The result is dereferenced unchecked: a committed directory must exist.
const PresetDirectory &directoryNow()
{
    static Archive::ConstObjectPtr held;
    return *committedPresetDirectory(held);
}

// The directory as "number:id" pairs, by number, then "| id:number" pairs, by id.
std::string describeDirectory()
{
    // Both maps are printed, so an entry missing from just one of them shows. With presets 1 and 2
    // under ids 10 and 11 the text is "1:10 2:11 | 10:1 11:2".
    const PresetDirectory &directory = directoryNow();
    std::string text;
    // QString::number writes 2.5 as "2.5" and 1 as "1", where std::to_string would pad both to six
    // decimals.
    for (const auto &[number, id] : directory.byNumber())
        text += QString::number(number).toStdString() + ":" + std::to_string(id) + " ";
    text += "|";
    for (const auto &[id, number] : directory.byId())
        text += " " + std::to_string(id) + ":" + QString::number(number).toStdString();
    return text;
}

// Runs the edit on the directory in a committed transaction; returns the archive's error code,
// 0 when none.
int editDirectory(const std::function<void(PresetDirectory &)> &edit)
{
    try {
        // Declared inside the try block: when the edit throws, commit is skipped and the
        // transaction is already destroyed by the time the handler returns the code.
        Archive::EditTransaction transaction;
        const Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
        edit(*directory.as<PresetDirectory>());
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        return error.code();
    }
    return 0;
}

// Builds on the harness's small project, whose two presets have the numbers 1 and 2; first and
// second are their object ids.
class PresetDirectoryTest : public CommandHarnessTest
{
protected:
    quint32 first() const { return smallProject().firstPreset; }
    quint32 second() const { return smallProject().secondPreset; }

    // Preset 2.5, added beside 1 and 2; its id.
    quint32 addTwoAndAHalf()
    {
        // add takes the id by reference: it goes in as invalid and comes back as the id the preset
        // was filed under.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                      EXPECT_EQ(directory.add(Archive::ObjectPtr(std::make_unique<Preset>()), id,
                                              Archive::CURRENT_DATABASE, 2.5),
                                2.5);
                  }),
                  0);
        return id;
    }
};

TEST_F(PresetDirectoryTest, RemovingAndRestoringKeepsIdAndNumber)
{
    // Redo, undo and the check below share this handle: the removal fills it and the restore reads
    // it. Capturing the shared pointer by value keeps it alive for as long as a command or check
    // still needs it.
    const auto removed = std::make_shared<Archive::ConstObjectPtr>();
    const auto step = [removed](double number) {
        return once(std::make_unique<EditStepCommand>(
            [=] {
                const Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
                *removed = directory.as<PresetDirectory>()->removeByNumber(Archive::CURRENT_DATABASE, number);
            },
            [=] {
                const Archive::ObjectPtr directory = Archive::editObject(presetDirectoryRef);
                directory.as<PresetDirectory>()->insertRestored(*removed, Archive::CURRENT_DATABASE, number);
            }));
    };
    quint32 extra = 0;
    runRow({"remove 2 of 1, 2, 2.5",
            [&] { extra = addTwoAndAHalf(); },
            {step(2)},
            pushed(),
            [&] {
                // Both directions must have lost preset 2, while the neighbours 1 and 2.5 keep
                // their ids and are not renumbered.
                EXPECT_EQ(describeDirectory(),
                          "1:" + std::to_string(first()) + " 2.5:" + std::to_string(extra) + " | " +
                              std::to_string(first()) + ":1 " + std::to_string(extra) + ":2.5");
                // The object itself must leave the preset array too, not just its directory entry;
                // the handle in removed still reaches it.
                EXPECT_FALSE(Archive::getObject(PRESET_ARRAY_ID, second()));
                EXPECT_EQ(removed->id(), second());
            }});
    // By now the row has been undone, so number 2 must lead to the same id as before and not to a
    // fresh one.
    EXPECT_EQ(directoryNow().objectIdOf(2), second());
}

TEST_F(PresetDirectoryTest, RestoringOntoATakenNumberThrowsAndChangesNothing)
{
    // Lives outside the edits, because the object removed in one transaction is offered to several
    // later ones.
    Archive::ConstObjectPtr removed;
    ASSERT_EQ(editDirectory([&](PresetDirectory &directory) {
                  removed = directory.removeByNumber(Archive::CURRENT_DATABASE, 2);
              }),
              0);
    EXPECT_FALSE(directoryNow().numberOf(second()));
    // Unknown numbers remove nothing.
    EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                  EXPECT_FALSE(directory.removeByNumber(Archive::CURRENT_DATABASE, 9));
                  EXPECT_FALSE(directory.removeByNumber(Archive::CURRENT_DATABASE, NotANumber));
              }),
              0);
    // Taken after the removal, so it describes the project with preset 1 but without preset 2,
    // which every refused restore below must leave as it is.
    const std::string before = snapshotProject();
    // 1 is taken by the first preset; NaN and infinity are refused although nothing occupies them.
    for (const double number : {1.0, NotANumber, Infinity}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                      directory.insertRestored(removed, Archive::CURRENT_DATABASE, number);
                  }),
                  Archive::DirectoryRestoredInvalidObject);
        EXPECT_EQ(snapshotProject(), before);
    }
    EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                  // Number 3 is free and finite, so here the empty handle alone causes the
                  // refusal.
                  directory.insertRestored(Archive::ConstObjectPtr(), Archive::CURRENT_DATABASE, 3);
              }),
              Archive::DirectoryRestoredInvalidObject);
    EXPECT_EQ(snapshotProject(), before);
}

TEST_F(PresetDirectoryTest, FindsOnlyExactFiniteNumbers)
{
    const quint32 extra = addTwoAndAHalf();
    // Fetched after the helper's commit, so that it includes 2.5.
    const PresetDirectory &directory = directoryNow();
    EXPECT_EQ(directory.objectIdOf(2.5), extra);
    EXPECT_EQ(committedPresetAt(2.5).id(), extra);
    EXPECT_EQ(committedPresetAt(1).id(), first());
    // NaN compares false with every key: a plain map lookup would give preset 1.
    for (const double number : {2.4999999, 2.0000001, 3.0, NotANumber, Infinity, -Infinity}) {
        // The values cover a near miss on either side of a key (2.4999999 and 2.0000001), a number
        // past the last key, and the non-finite ones.
        SCOPED_TRACE(number);
        EXPECT_EQ(directory.objectIdOf(number), Archive::INVALID_OBJECT);
        EXPECT_EQ(directory.findNumber(number), directory.byNumber().end());
        EXPECT_FALSE(committedPresetAt(number));
    }
}

TEST_F(PresetDirectoryTest, AddFilesUnderTheNextIdAndRefusesTakenOrNonFiniteNumbers)
{
    const std::string before = snapshotProject();
    // The same code reports a taken number and one that can never be a key. Negative infinity is
    // refused, while positive infinity below asks for a free number.
    for (const double number : {1.0, NotANumber, -Infinity}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                      Archive::ObjectId id = 5;
                      directory.add(Archive::ObjectPtr(std::make_unique<Preset>()), id, Archive::CURRENT_DATABASE,
                                    number);
                  }),
                  Archive::DirectoryNumberAlreadyUsed);
        EXPECT_EQ(snapshotProject(), before);
    }
    // +infinity: the lowest free whole number, 3 after 1 and 2, then 4 beside 2.5.
    for (const double expected : {3.0, 4.0}) {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        // Each pass commits, so the second one finds 1, 2 and 3 taken and gets 4.
        EXPECT_EQ(editDirectory([&](PresetDirectory &directory) {
                      EXPECT_EQ(directory.add(Archive::ObjectPtr(std::make_unique<Preset>()), id,
                                              Archive::CURRENT_DATABASE, Infinity),
                                expected);
                  }),
                  0);
        EXPECT_EQ(directoryNow().objectIdOf(expected), id);
        EXPECT_EQ(directoryNow().numberOf(id), expected);
        ASSERT_TRUE(Archive::getObject(PRESET_ARRAY_ID, id).as<Preset>());
        // The preset was created without an id, so add must also have set the id in the stored
        // object.
        EXPECT_EQ(Archive::getObject(PRESET_ARRAY_ID, id)->id(), id);
    }
}

TEST_F(PresetDirectoryTest, TheCursorWalksThePresetsOnly)
{
    std::vector<quint32> ids;
    // next moves before it reports, so it has to run ahead of the first id call; that is why the
    // loop has no step expression.
    for (auto cursor = PresetArrayIterator::committed(); cursor.next();)
        ids.push_back(cursor.id());
    EXPECT_EQ(ids, (std::vector<quint32>{0, first(), second()}));

    // The pending view sees the transaction's removal.
    Archive::EditTransaction transaction;
    // This edits the preset array directly and is not committed, so only a pending cursor may
    // notice it.
    Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(PRESET_ARRAY_ID, first()));
    ids.clear();
    for (auto cursor = PresetArrayIterator::pending(); cursor.next();)
        ids.push_back(cursor.id());
    EXPECT_EQ(ids, (std::vector<quint32>{0, second()}));
}

TEST_F(PresetDirectoryTest, TheDirectoryIteratorWalksByNumberWithTheObjects)
{
    const quint32 extra = addTwoAndAHalf();
    const PresetDirectory &directory = directoryNow();
    std::vector<std::string> seen;
    for (auto entry = directory.begin(Archive::CURRENT_DATABASE); entry != directory.end(Archive::CURRENT_DATABASE);
         ++entry)
        seen.push_back(QString::number(entry.number()).toStdString() + ":" + std::to_string(entry.handle().id()));
    // The order is by number: 2.5 comes last although its preset was added last as well, and each
    // handle must match the id filed under that number.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1:" + std::to_string(first()), "2:" + std::to_string(second()),
                                        "2.5:" + std::to_string(extra)}));
    EXPECT_EQ(directory.find(2.5, Archive::CURRENT_DATABASE).object()->id(), extra);
    EXPECT_TRUE(directory.find(NotANumber, Archive::CURRENT_DATABASE).atEnd());
    EXPECT_EQ(directory.find(3, Archive::CURRENT_DATABASE), directory.end(Archive::CURRENT_DATABASE));

    // The pending view sees a removal of the transaction; the committed one does not.
    Archive::EditTransaction transaction;
    Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(PRESET_ARRAY_ID, first()));
    // Only the object was removed, not its directory entry, so the lookup by number yields an
    // entry whose object is null. The third argument selects the pending view.
    EXPECT_EQ(directory.find(1, Archive::CURRENT_DATABASE, true).object(), nullptr);
    EXPECT_NE(directory.find(1, Archive::CURRENT_DATABASE, false).object(), nullptr);
}

TEST(PresetCursorTest, AnEmptyPresetArrayEndsAtOnce)
{
    // Nothing is added to this database, so both the cursor and the lookup by number must cope
    // with an empty project.
    object_test::ProjectTestDatabase project;
    auto cursor = PresetArrayIterator::committed();
    EXPECT_FALSE(cursor.next());
    EXPECT_FALSE(committedPresetAt(1));
}

TEST(FixtureTemplateCopyTest, ACopyHasNoIdAndSharesNothing)
{
    FixtureTemplate source;
    source.setId(7);
    source.name = QStringLiteral("Panel");
    const auto copy = copyWithoutId(source);
    // The cast checks that the copy keeps the concrete type of the source.
    auto *copied = dynamic_cast<FixtureTemplate *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->id(), Archive::INVALID_OBJECT);
    // Writing to the copy and reading the source shows that the name is not shared between them.
    copied->name = QStringLiteral("Other");
    EXPECT_EQ(source.name, QStringLiteral("Panel"));
}

} // namespace
