// The stack groups per hardware model and the lookup from a received leaf path to its endpoint.

#include "servers/StackGroups.h"

#include "StackingRegistry.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "remote_api/registry/RegistryTables.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Stacking;

namespace {

QString groupSizes(const GroupTable &table)
{
    QStringList parts;
    for (const auto &[group, ids] : table)
        parts << QStringLiteral("%1:%2").arg(int(group)).arg(ids.size());
    return parts.join(QLatin1Char(' '));
}

TEST(StackGroupsTest, TheGroupsFollowTheFeaturesAndVideoInputs)
{
    const quint64 every = GroupFeature::ColourReplace | GroupFeature::ColourCorrect | GroupFeature::Curves |
        GroupFeature::Hdr | GroupFeature::BlackoutFade | GroupFeature::CustomTestPatterns | GroupFeature::Camera;
    const struct
    {
        quint64 features;
        std::vector<quint32> inputs;
        const char *sizes;
    } cases[] = {
        {0, {1}, "0:1 1:1 3:4 6:28 7:27"},
        {0, {}, "0:1 1:1 3:4 6:28 7:2"},
        // Entries of one type add their endpoints once; other types add nothing.
        {0, {2, 2, 0, 4}, "0:1 1:1 3:4 6:28 7:26"},
        {0, {6}, "0:1 1:1 3:4 6:28 7:29"},
        {GroupFeature::Hdr, {1, 2, 6}, "0:1 1:1 3:4 6:28 7:88"},
        {GroupFeature::BlackoutFade | GroupFeature::CustomTestPatterns, {}, "0:2 1:1 3:14 6:28 7:2"},
        {every, {1, 2, 6}, "0:2 1:1 2:5 3:14 4:16 5:43 6:28 7:88 8:55"},
    };
    testing_support::LogCapture log;
    for (const auto &test : cases) {
        SCOPED_TRACE(test.sizes);
        EXPECT_EQ(groupSizes(groupEndpoints(test.features, test.inputs)), QString::fromLatin1(test.sizes));
    }
    // Every path named is a registry endpoint.
    EXPECT_FALSE(log.contains("no endpoint"));

    // Every endpoint lies in one group only.
    const GroupTable all = groupEndpoints(every, {1, 2, 6});
    std::set<RemoteApi::EndPointId> seen;
    for (const auto &[group, ids] : all) {
        for (const RemoteApi::EndPointId id : ids) {
            EXPECT_TRUE(seen.insert(id).second) << id;
            EXPECT_EQ(groupOfEndpoint(all, id), group);
        }
    }
    EXPECT_EQ(groupOfEndpoint(all, stacking_test::endpointId(QStringLiteral("system/processor-name"))), std::nullopt);

    EXPECT_TRUE(buildGroupEndpoints(nullptr).empty());
    // The Nerin family has every one of the features.
    const VarroPlatformDefinition varro;
    EXPECT_EQ(buildGroupEndpoints(&varro).size(), 9u);
}

TEST(StackGroupsTest, ALeafPathFindsItsEndpointOnlyInTheAcceptedGroups)
{
    stacking_test::installStackingRegistry();
    const GroupTable table = groupEndpoints(0, {1});
    const StackedPaths paths(table, {StackGroup::Blackout, StackGroup::Freeze, StackGroup::GlobalColour});
    const auto split = [](const char *path) { return QString::fromLatin1(path).split(QLatin1Char('/')); };

    EXPECT_EQ(paths.endpointOf(split("override/blackout/enabled")),
              stacking_test::endpointId(QStringLiteral("override/blackout/enabled")));
    EXPECT_EQ(paths.endpointOf(split("Override/Blackout/Enabled")),
              stacking_test::endpointId(QStringLiteral("override/blackout/enabled")));
    // A parameter component matches any key.
    EXPECT_EQ(paths.endpointOf(split("output/spectrel/any type/red/x")),
              stacking_test::endpointId(QStringLiteral("output/spectrel/{panel-type}/red/x")));
    // Too short, too long, in no group, in a group not accepted, in no group of this model.
    EXPECT_EQ(paths.endpointOf(split("override/blackout")), std::nullopt);
    EXPECT_EQ(paths.endpointOf(split("override/blackout/enabled/x")), std::nullopt);
    EXPECT_EQ(paths.endpointOf(split("system/actions/reboot")), std::nullopt);
    EXPECT_EQ(paths.endpointOf(split("input/active/source/port-type")), std::nullopt);
    EXPECT_EQ(paths.endpointOf(split("override/blackout/fade-time")), std::nullopt);
    // Write-only in the installed registry: never accepted.
    EXPECT_EQ(paths.endpointOf(split("override/freeze/enabled")), std::nullopt);

    EXPECT_TRUE(StackedPaths(table, {}).isEmpty());
    EXPECT_TRUE(StackedPaths(GroupTable(), {StackGroup::Blackout}).isEmpty());
}

} // namespace
