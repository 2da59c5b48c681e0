/*
 * Tests how fixture templates enter and leave a project, and the bookkeeping that follows them. A
 * template is looked up in the committed project first and then in a library, which the test class
 * replaces with its own map. Adding one by key also creates state objects that outlast the
 * template, and the usage tracker links the key to both. The remaining tests cover parameter
 * defaults for new fixtures, rebuilding the trackers from scratch, and clearing fixture errors
 * without needless edits. Edits are committed where the committed result matters and left in an
 * open transaction where pending state is the point.
 */
#include "command_helpers/ProjectTemplates.h"

#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace command_test;

// The two library keys differ in their first field only, so a lookup that ignored it would mix
// them up. The unknown key is in neither the project nor the library.
constexpr FixTemplateKey libraryKey{40, 3, 0x1A2};
constexpr FixTemplateKey otherLibraryKey{41, 3, 0x1A2};
constexpr FixTemplateKey unknownKey{99, 3, 0x1A2};

std::unique_ptr<FixtureTemplate> templateOf(const FixTemplateKey &key, const QString &name)
{
    auto fixtureTemplate = std::make_unique<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->name = name;
    fixtureTemplate->setDimensions(160, 160, 500, 500);
    return fixtureTemplate;
}

const FixtureUsageTracker &usageTracker()
{
    // Each call fetches the committed tracker again and replaces the held handle, so a returned
    // reference should be used at once and not kept across another call.
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(fixtureUsageTrackerRef);
    return *held.as<FixtureUsageTracker>();
}

// The small project with a fixture library of two templates the project does not hold.
class ProjectTemplatesTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        library[libraryKey] = templateOf(libraryKey, QStringLiteral("library"));
        library[otherLibraryKey] = templateOf(otherLibraryKey, QStringLiteral("other library"));
        // The lookup captures this and hands out pointers into the map, so it must not stay
        // installed beyond the life of the test object. A key that is not in the map gives null.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
    }
    void TearDown() override
    {
        // The lookup goes first, while the library it reads still exists.
        setLibraryTemplateLookup(nullptr);
        CommandHarnessTest::TearDown();
    }

    // Owning the templates through pointers gives each a fixed address, which the lookup test
    // compares.
    std::map<FixTemplateKey, std::unique_ptr<FixtureTemplate>> library;
};

TEST_F(ProjectTemplatesTest, TheProjectsCopyComesBeforeTheLibrarys)
{
    struct Case
    {
        const char *name;
        FixTemplateKey key;
        const char *found;
        // The project's object id when the template was found there, otherwise -1.
        int idAfter;
    };
    const Case cases[] = {
        {"in the project only", SmallProject::otherPanelKey, "other panel", int(smallProject().otherPanelTemplate)},
        {"in the library only", libraryKey, "library", -1},
        {"nowhere", unknownKey, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int id = -1;
        const auto found = findFixtureTemplate(c.key, &id);
        // A missing template becomes the text "none" on both sides, so a null pointer is never
        // turned into a string.
        EXPECT_EQ(found ? found->name.toStdString() : std::string("none"), c.found ? c.found : "none");
        EXPECT_EQ(id, c.idAfter);
    }

    // A copy added in the open transaction is not committed yet: the library's answers.
    Archive::EditTransaction transaction;
    ensureProjectTemplate(libraryKey);
    int id = -1;
    const auto found = findFixtureTemplate(libraryKey, &id);
    // Comparing addresses proves that the library's own object came back. The names would not
    // tell, since the pending copy is called "library" too.
    EXPECT_EQ(found.get(), library[libraryKey].get());
    EXPECT_EQ(id, -1);
}

// One key leads to three objects: the template, its state and its colorimetry. The template may
// come and go, but the other two are made once and found again by key.
TEST_F(ProjectTemplatesTest, AKeyGetsItsStateObjectsOnceWhateverBecomesOfItsTemplate)
{
    int first = -1;
    commitEdit([&] { first = ensureProjectTemplate(libraryKey); });
    ASSERT_GE(first, 0);
    EXPECT_EQ(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, first).as<FixtureTemplate>()->name,
              QStringLiteral("library"));
    // templateIndex gives the id shared by the state and colorimetry objects, while
    // templateObjectId gives the id of the template itself. They are separate numbers and must not
    // be swapped.
    const qint32 stateId = usageTracker().templateIndex(libraryKey);
    ASSERT_GE(stateId, 0);
    EXPECT_EQ(Archive::getObject(FIXTURE_TEMPLATE_STATE_ARRAY_ID, stateId).as<FixtureTemplateState>()->key, libraryKey);
    EXPECT_NE(Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, stateId).as<OutputColorimetry>(), nullptr)
        << "the colorimetry under the state's id";
    EXPECT_EQ(usageTracker().templateObjectId(libraryKey), first);

    int again = -1;
    commitEdit([&] { again = ensureProjectTemplate(libraryKey); });
    EXPECT_EQ(again, first) << "already in the project";
    // With the key in neither place there is nothing to add, so the call returns -1 and needs no
    // transaction.
    EXPECT_EQ(ensureProjectTemplate(unknownKey), -1);

    // Unused, it leaves; coming back it is a new template object with the former state objects.
    commitEdit([&] { removeFixtureTemplates(Bitvector()); });
    EXPECT_EQ(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, first).as<FixtureTemplate>(), nullptr);
    commitEdit([&] { again = ensureProjectTemplate(libraryKey); });
    EXPECT_GE(again, 0);
    // The tracker must remember the key's index while the template is gone; otherwise the return
    // would create a second pair of state objects and the counts below would be 2.
    EXPECT_EQ(usageTracker().templateIndex(libraryKey), stateId);
    EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID), 1u);
    EXPECT_EQ(Archive::objectCount(OUTPUT_COLORIMETRY_ARRAY_ID), 1u);

    commitEdit([&] { ensureProjectTemplate(otherLibraryKey); });
    EXPECT_EQ(Archive::objectCount(FIXTURE_TEMPLATE_STATE_ARRAY_ID), 2u) << "one per key";
}

TEST_F(ProjectTemplatesTest, UnusedTemplatesLeaveInOrderAndComeBackUnderTheirIds)
{
    // Templates 3 and 5 unused, template 4 used by a new fixture.
    auto setup = [this] {
        commitEdit([] {
            Archive::ObjectPtr edited = Archive::editObject(fixtureUsageTrackerRef);
            auto *usage = edited.as<FixtureUsageTracker>();
            // Subtracting 47 turns products 50, 51 and 52 into the template ids 3, 4 and 5.
            for (quint8 product : {50, 51, 52}) {
                Archive::ObjectId id = product - 47;
                Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, id,
                                   Archive::ObjectPtr(templateOf(FixTemplateKey(product, 3, 0x1A2), QString())));
                // The template was added in this same transaction, so only the pending view can
                // return it.
                usage->addTemplate(*Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, id).as<FixtureTemplate>());
            }
            // The constructor argument is the template id, which makes template 4 the used one.
            // The tracker has to count the fixture before ownership moves to the archive.
            auto fixture = std::make_unique<Fixture>(4);
            usage->addFixture(*fixture);
            Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
        });
    };
    // Shared by redo, undo and the check: each redo overwrites the list, and undo restores exactly
    // what the latest redo removed.
    const auto removed = std::make_shared<RemovedTemplates>();
    // Builds a fresh command for each run. With a failure given it wraps the same two steps in a
    // command that fails, so the failing rows exercise the same code as the plain one.
    auto removal = [removed](const InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
        // The set names only template 3, yet 5 must go as well: being unused is enough. The test
        // above relies on the same sweep with an empty set.
        auto redo = [removed] { *removed = removeFixtureTemplates(idSet({3})); };
        auto undo = [removed] { restoreFixtureTemplates(*removed); };
        if (failure)
            return std::make_unique<FailingCommand<EditStepCommand>>(failure, redo, undo);
        return std::make_unique<EditStepCommand>(redo, undo);
    };
    runRows({
        {"templates 3 and 5",
         setup,
         {removal},
         pushed(),
         [removed] {
             std::vector<Archive::ObjectId> ids;
             // The ids are collected in list order, so the comparison also demands ascending
             // order.
             for (const auto &object : *removed)
                 ids.push_back(object.id());
             EXPECT_EQ(ids, (std::vector<Archive::ObjectId>{3, 5}));
             EXPECT_EQ(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 3).as<FixtureTemplate>(), nullptr);
             EXPECT_EQ(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 5).as<FixtureTemplate>(), nullptr);
             EXPECT_NE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 4).as<FixtureTemplate>(), nullptr);
             // Product 50 was template 3 and no longer has an object, hence -1; product 51 is the
             // used template 4.
             EXPECT_EQ(usageTracker().templateObjectId(FixTemplateKey(50, 3, 0x1A2)), -1);
             EXPECT_EQ(usageTracker().templateObjectId(FixTemplateKey(51, 3, 0x1A2)), 4);
         }},
        {"failing removal", setup, {removal}, failedRedo()},
        {"failing restore", setup, {removal}, failedUndo()},
    });
}

TEST_F(ProjectTemplatesTest, ANewFixtureTakesItsTemplatesParameterDefaults)
{
    struct Case
    {
        const char *name;
        std::vector<PID> defined;
        std::vector<PID> given;
    };
    // 300 instances, numbered 0 to 299, of which just 0 to 255 may be taken over.
    std::vector<PID> longRun;
    for (quint16 instance = 0; instance < 300; ++instance)
        longRun.push_back(PID(209, instance));
    std::vector<PID> first256(longRun.begin(), longRun.begin() + 256);
    // 209 and 210 count as runs: with 0, 1 and 3 defined, instance 2 is missing, so 0 and 1 are
    // given and 3 is not. 204, 207 and 208 each give one fixed instance (0, 3 and 2), so a defined
    // 204/1 or 208/3 is left out.
    const Case cases[] = {
        {"four of 209", {{209, 0}, {209, 1}, {209, 2}, {209, 3}}, {{209, 0}, {209, 1}, {209, 2}, {209, 3}}},
        {"none of 204 to 210", {{100, 0}, {211, 0}}, {}},
        {"a run stops at the first missing instance",
         {{209, 0}, {209, 1}, {209, 3}, {210, 0}, {210, 2}},
         {{209, 0}, {209, 1}, {210, 0}}},
        {"a run starts at instance 0", {{209, 1}, {210, 1}}, {}},
        {"the single ones", {{204, 0}, {204, 1}, {207, 3}, {208, 2}, {208, 3}}, {{204, 0}, {207, 3}, {208, 2}}},
        {"a run ends after 255", longRun, first256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Never committed, so the templates of one case do not pile up in the project for the
        // next.
        Archive::EditTransaction transaction;
        auto fixtureTemplate = templateOf(unknownKey, QString());
        for (const PID &pid : c.defined) {
            Parameter parameter =
                Parameter::define(pid, 2, Parameter::Access::ReadWrite, Parameter::Type::UnsignedInt,
                                  Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All);
            // A different default for each instance, so that a value filed under the wrong
            // instance is noticed.
            parameter.defaultValue = 0x1200 + pid.instance;
            fixtureTemplate->addParameter(parameter, false);
        }
        Archive::ObjectId templateId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(std::move(fixtureTemplate)));
        // The fixture stays outside the archive, and its template exists only in the open
        // transaction, so the defaults must be read from pending state.
        Fixture fixture(templateId);
        applyTemplateParameterDefaults(fixture);
        std::vector<PID> given;
        for (const auto &[pid, value] : fixture.parameterValues) {
            given.push_back(pid);
            // Instance 3 has the default 0x1203, so its value must be the two bytes 12 and 03,
            // high byte first.
            EXPECT_EQ(value, QByteArray::fromHex(QByteArray::number(0x1200 + pid.instance, 16).rightJustified(4, '0')));
        }
        // Both lists are sorted because the order in which the fixture holds its values is not
        // under test.
        std::sort(given.begin(), given.end());
        std::vector<PID> expected = c.given;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(given, expected);
    }
    // No template has the id 77; the helper must leave such a fixture alone instead of failing.
    Fixture orphan(77);
    Archive::EditTransaction transaction;
    applyTemplateParameterDefaults(orphan);
    EXPECT_TRUE(orphan.parameterValues.empty()) << "no template, no defaults";
}

TEST_F(ProjectTemplatesTest, RebuildingTheTrackersTwiceCountsOnce)
{
    const ProjectSnapshot built = snapshotProject();
    commitEdit(rebuildUsageTrackers);
    EXPECT_EQ(snapshotProject(), built) << "the small project's trackers are what a rebuild gives";
    // Two rebuilds in one transaction: the second starts from the uncommitted result of the first
    // and must not add to it.
    commitEdit([] {
        rebuildUsageTrackers();
        rebuildUsageTrackers();
    });
    EXPECT_EQ(snapshotProject(), built);
    // What a project file brought along is dropped, not added to.
    commitEdit([] {
        auto edited = Archive::editObject(fixtureUsageTrackerRef);
        // A rebuild that added to the old figure would end at 1990 + 5 = 1995 instead of 5.
        edited.as<FixtureUsageTracker>()->fixtureCount = 1990;
    });
    commitEdit(rebuildUsageTrackers);
    EXPECT_EQ(usageTracker().fixtureCount, 5);
    EXPECT_EQ(usageTracker().rootNodeCount, 1);
    EXPECT_EQ(snapshotProject(), built);
}

TEST_F(ProjectTemplatesTest, FixtureErrorsAreEditedOnlyForAFixtureThatHasSome)
{
    auto errors = std::make_unique<FixtureErrors>();
    // Only fixtures 2 and 4 have errors, so the first two clearing calls, for 5 and for the set of
    // 0, 1 and 3, have nothing to do.
    errors->set({2, FixtureErrorType::Unspecified}, QVariant(1));
    errors->set({4, FixtureErrorType::Unspecified}, QVariant(1));
    project().add(MISC_STATE_ARRAY_ID, std::move(errors), fixtureErrorsRef.objectId);
    // The object's sequence is used as the sign of an edit: if it is unchanged after a commit, the
    // object was not touched.
    const uint32_t sequence = Archive::getObject(fixtureErrorsRef).sequence();
    commitEdit([] {
        clearFixtureErrors(5);
        clearFixtureErrors(idSet({0, 1, 3}));
    });
    EXPECT_EQ(Archive::getObject(fixtureErrorsRef).sequence(), sequence) << "not edited";
    commitEdit([] { clearFixtureErrors(2); });
    EXPECT_FALSE(Archive::getObject(fixtureErrorsRef).as<FixtureErrors>()->hasErrors(2));
    EXPECT_TRUE(Archive::getObject(fixtureErrorsRef).as<FixtureErrors>()->hasErrors(4));
    // One match is enough for an edit: 3 has no errors, but 4 does, and with it the last entry
    // goes.
    commitEdit([] { clearFixtureErrors(idSet({3, 4})); });
    EXPECT_TRUE(Archive::getObject(fixtureErrorsRef).as<FixtureErrors>()->entries.empty());
}

} // namespace
