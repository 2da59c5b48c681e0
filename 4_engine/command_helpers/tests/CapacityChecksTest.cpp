#include "command_helpers/CapacityChecks.h"

#include "command_helpers/ProjectTemplates.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace command_test;

// Asks its check in prepare, as the adding commands do, and changes nothing.
class CheckedCommand : public ArchiveCommand
{
public:
    explicit CheckedCommand(std::function<CheckResult()> check)
        : ArchiveCommand([] { return QStringLiteral("Add"); }), m_check(std::move(check))
    { }
    bool prepare() override
    {
        const CheckResult result = m_check();
        if (!result)
            setError(result.error());
        return bool(result);
    }

protected:
    void redoApply() override { }
    void undoApply() override { }

private:
    std::function<CheckResult()> m_check;
};

CommandFactory checked(std::function<CheckResult()> check)
{
    return [check](const InjectedFailure *) { return std::make_unique<CheckedCommand>(check); };
}

// Sets the tracker's counters as a loaded file may have left them.
std::function<void()> counted(int fixtures, int rootNodes)
{
    return [=] {
        commitEdit([=] {
            auto edited = Archive::editObject(fixtureUsageTrackerRef);
            edited.as<FixtureUsageTracker>()->fixtureCount = quint16(fixtures);
            edited.as<FixtureUsageTracker>()->rootNodeCount = quint16(rootNodes);
        });
    };
}

// Fills the array up to `count` objects.
std::function<void()> filled(Archive::ArrayId arrayId, uint32_t count)
{
    return [=] {
        commitEdit([=] {
            for (uint32_t n = Archive::objectCount(arrayId); n < count; ++n) {
                std::unique_ptr<Archive::ObjectBase> object;
                if (arrayId == GROUP_ARRAY_ID)
                    object = std::make_unique<Group>();
                else if (arrayId == LAYER_ARRAY_ID)
                    object = std::make_unique<Layer>();
                else
                    object = std::make_unique<FixtureTemplate>();
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)));
            }
        });
    };
}

std::string message(const char *what, int count, int remaining)
{
    return "There is insufficient capacity to add " + std::to_string(count) + " " + what +
        " in this project.\nYou can only add " + std::to_string(remaining) + " more.";
}

class CapacityChecksTest : public CommandHarnessTest
{ };

TEST_F(CapacityChecksTest, EachCheckRefusesOneMoreThanTheProjectHoldsWithItsMessage)
{
    runRows({
        {"nothing asked in a full project",
         counted(2000, 200),
         {checked([] { return checkFixtureCapacity(0, 0); })},
         pushed()},
        {"no fixture type asked with every slot taken",
         filled(FIXTURE_TEMPLATE_ARRAY_ID, 128),
         {checked([] { return checkFixtureTypeCapacity(0); })},
         pushed()},
        {"the last fixture types", {}, {checked([] { return checkFixtureTypeCapacity(125); })}, pushed()},
        {"one fixture type too many",
         {},
         {checked([] { return checkFixtureTypeCapacity(126); })},
         refused("Add", message("fixture types", 126, 125))},
        {"the last fixtures", counted(1990, 0), {checked([] { return checkFixtureCapacity(10, 0); })}, pushed()},
        {"one fixture too many",
         counted(1990, 0),
         {checked([] { return checkFixtureCapacity(11, 0); })},
         refused("Add", message("fixtures", 11, 10))},
        {"2000 fixtures still take root nodes",
         counted(2000, 0),
         {checked([] { return checkFixtureCapacity(0, 200); })},
         pushed()},
        {"200 root nodes still take fixtures",
         counted(0, 200),
         {checked([] { return checkFixtureCapacity(2000, 0); })},
         pushed()},
        {"one root node too many",
         counted(0, 200),
         {checked([] { return checkFixtureCapacity(0, 1); })},
         refused("Add", message("root nodes", 1, 0))},
        {"fixtures are reported before root nodes",
         counted(1999, 200),
         {checked([] { return checkFixtureCapacity(5, 5); })},
         refused("Add", message("fixtures", 5, 1))},
        {"198 groups asked for 5",
         filled(GROUP_ARRAY_ID, 198),
         {checked([] { return checkGroupCapacity(5); })},
         refused("Add", message("groups", 5, 2))},
        {"the last 2 groups", filled(GROUP_ARRAY_ID, 198), {checked([] { return checkGroupCapacity(2); })}, pushed()},
        {"layers",
         filled(LAYER_ARRAY_ID, 990),
         {checked([] { return checkLayerCapacity(10); })},
         refused("Add", message("layers", 10, 9))},
        // A project file may bring counters beyond the limits: nothing is left, nothing wraps.
        {"a tracker above its limit",
         counted(2100, 0),
         {checked([] { return checkFixtureCapacity(1, 0); })},
         refused("Add", message("fixtures", 1, 0))},
        {"root nodes above their limit",
         counted(0, 250),
         {checked([] { return checkFixtureCapacity(0, 3); })},
         refused("Add", message("root nodes", 3, 0))},
    });
}

TEST_F(CapacityChecksTest, ASuccessHasNoErrorToRead)
{
    const CheckResult result = checkGroupCapacity(1);
    ASSERT_TRUE(result);
    EXPECT_THROW(static_cast<void>(result.error()), BOOST_OUTCOME_V2_NAMESPACE::bad_result_access);
}

TEST_F(CapacityChecksTest, KindNamesAndTheCommonKindOfPanels)
{
    EXPECT_EQ(fixtureKindName(0, 1), QStringLiteral("panel"));
    EXPECT_EQ(fixtureKindName(1, 2), QStringLiteral("root node"));
    EXPECT_EQ(fixtureKindName(2, 1), QStringLiteral("sub-fixture"));
    EXPECT_EQ(fixtureKindName(3, 1), QStringLiteral("Sorel"));
    EXPECT_EQ(fixtureKindName(7, 1), QStringLiteral("device"));

    // Panels 0 and 1 of the panel template, 2 of the root node, 3 of a key nobody knows.
    const FixTemplateKey keys[] = {SmallProject::panelKey, SmallProject::otherPanelKey, SmallProject::rootKey,
                                   FixTemplateKey(99, 3, 0x1A2)};
    for (quint64 n = 0; n < 4; ++n)
        project().add(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(n + 1), keys[n]), Archive::ObjectId(n));
    struct Case
    {
        Bitvector panels;
        int kind;
    };
    const Case cases[] = {
        {idSet({}), -1},     {idSet({3}), -1}, {idSet({0, 1}), 0}, {idSet({0, 3, 1}), 0},
        {idSet({2, 0}), -1}, {idSet({2}), 1},  {idSet({7}), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commonFixtureKind(c.panels), c.kind) << c.panels;
}

// The plural forms come from a translation built with lrelease (qttools5-dev-tools).
TEST_F(CapacityChecksTest, TheMessageTakesThePluralFormOfTheRequestedCount)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lrelease")).isEmpty())
        GTEST_SKIP() << "lrelease (qttools5-dev-tools) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = buildTestTranslation(QStringLiteral(CAPACITY_TEST_TRANSLATION), folder.path());
    ASSERT_FALSE(qm.isEmpty());
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);

    filled(GROUP_ARRAY_ID, 199)();
    const CheckResult one = checkGroupCapacity(2);
    filled(GROUP_ARRAY_ID, 200)();
    const CheckResult none = checkGroupCapacity(1);
    const QString rootNodes = fixtureKindName(1, 3);
    QCoreApplication::removeTranslator(&translator);

    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(),
              QStringLiteral("Dieses Projekt hat keinen Platz für 2 weitere Gruppen.\n"
                             "Es passen nur noch 1 hinein."));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(),
              QStringLiteral("Dieses Projekt hat keinen Platz für 1 weitere Gruppe.\n"
                             "Es passen nur noch 0 hinein."));
    EXPECT_EQ(rootNodes, QStringLiteral("Wurzelknoten (mehrere)"));
}

} // namespace
