// The path, group and collection tables, the group handlers, the decimal keys, the handlers'
// two-way tables, and the device and panel-type keys over a project database.

#include "remote_api/registry/RegistryTables.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerTables.h"
#include "remote_api/registry/Enumerations.h"

#include "testing/LogCapture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

using namespace RemoteApi;

namespace {

// The added slash keeps "input/active-x" from counting as below "input/active", and means that a
// path is not below itself.
bool isUnder(const QString &path, const QString &prefix)
{
    return path.startsWith(prefix + QLatin1Char('/'));
}

} // namespace

// Checks the form of the whole path table: sorted, free of duplicates, with lower-case elements,
// and with the ids and the number of paths per root that the other tables rely on.
TEST(RegistryTablesTest, EndPointPaths)
{
    const EndPointPathTable &paths = endPointPaths();
    ASSERT_EQ(paths.size(), 387u);
    std::set<EndPointId> ids;
    const QRegularExpression plain(QStringLiteral("^[a-z0-9-]+$"));
    // A parameter element is one braced name of lower-case letters and hyphens. Digits are allowed
    // in plain elements but not in parameter names.
    const QRegularExpression parameter(QStringLiteral("^\\{[a-z-]+\\}$"));
    for (size_t i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i].first;
        // insert reports false in second when the id is already in the set, so an id used by two
        // paths fails here.
        EXPECT_TRUE(ids.insert(paths[i].second).second) << paths[i].second;
        if (i > 0) {
            // Strictly less, so this proves both the sort order and that no path occurs twice.
            EXPECT_LT(paths[i - 1].first, path);
        }
        // The table is sorted, so a path with another below it would stand right before it.
        if (i + 1 < paths.size()) {
            EXPECT_FALSE(isUnder(paths[i + 1].first, path)) << path.toStdString();
        }
        const QStringList elements = path.split(QLatin1Char('/'));
        EXPECT_GE(elements.size(), 1);
        EXPECT_LE(elements.size(), 9);
        int parameters = 0;
        for (const QString &element : elements) {
            if (parameter.match(element).hasMatch())
                ++parameters;
            else
                EXPECT_TRUE(plain.match(element).hasMatch()) << path.toStdString();
        }
        // Getters and setters take a single key, so a path with two parameters could not hand both
        // of them to its handler.
        EXPECT_LE(parameters, 1) << path.toStdString();
    }
    // Ids run from 0 to 388 with 322 and 323 left out: 389 - 2 = 387, the table size asserted
    // above. A new endpoint has to change the size, this range and the count of its root below.
    for (EndPointId id = 0; id <= 388; ++id)
        EXPECT_EQ(ids.count(id), id == 322 || id == 323 ? 0u : 1u) << id;

    // Counts the paths by their first element. Whole maps are compared, so a new or misspelt root
    // fails as well as a wrong count. The expected counts add up to 387.
    std::map<QString, int> roots;
    for (const auto &entry : paths)
        ++roots[entry.first.section(QLatin1Char('/'), 0, 0)];
    const std::map<QString, int> expected = {{"devices", 5},     {"groups", 26},   {"input", 100},
                                             {"output", 127},    {"override", 24}, {"presets", 4},
                                             {"processing", 71}, {"project", 1},   {"system", 29}};
    EXPECT_EQ(roots, expected);
}

// Ties each group id to its prefix, to the number of endpoints below it and to whether it can be
// written. The position in the expected list is the group id, so rows must not be reordered.
TEST(RegistryTablesTest, GroupsAndTheirHandlers)
{
    // Endpoints below each group's prefix, by group id.
    const std::vector<std::pair<const char *, int>> expected = {
        {"groups/items/{number}", 26},
        {"input/active", 2},
        {"input/ports/hdmi/{hdmi-port-number}", 38},
        {"input/ports/sdi/{sdi-port-number}", 32},
        {"input/ports/dvi/{dvi-port-number}", 28},
        {"output/global-colour", 22},
        {"output/network/cable-redundancy/loops/{loop-number}", 1},
        {"output/network/failover/settings", 6},
        {"output/network/failover/state", 6},
        {"output/network/frame-remapping/frames/{frame}", 6},
        {"output/network/genlock", 7},
        {"output/network/quent", 14},
        {"output/network/startracker", 19},
        {"output/network/hidden-markers", 31},
        {"output/spectrel/{panel-type}", 11},
        {"override/test-pattern/frame-store/frames/{frame-user-number}", 5},
        {"processing", 71},
        {"devices/items/{serial}", 2},
        {"devices/statistics", 3},
        {"presets/items/{number}", 2},
        {"presets/active", 2},
        {"system/temperature", 15},
        {"system/fan", 6},
    };
    const GroupPathTable &groups = groupPaths();
    ASSERT_EQ(groups.size(), 23u);
    // The group table is sorted by path while the expected list goes by id, so the table is turned
    // round first. "devices/items/{serial}", for example, sorts near the front but has id 17. A
    // failed emplace means that two prefixes share one id.
    std::map<quint8, QString> prefixes;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(groups[i - 1].first, groups[i].first);
        }
        EXPECT_TRUE(prefixes.emplace(groups[i].second, groups[i].first).second);
    }
    int grouped = 0;
    for (quint8 group = 0; group < 23; ++group) {
        EXPECT_EQ(prefixes[group].toStdString(), expected[group].first);
        int count = 0;
        for (const auto &entry : endPointPaths())
            count += isUnder(entry.first, prefixes[group]) ? 1 : 0;
        EXPECT_EQ(count, expected[group].second) << int(group);
        grouped += count;
        // No group may lie inside another. Otherwise an endpoint would belong to two groups and be
        // counted twice in the sum.
        for (quint8 other = 0; other < 23; ++other)
            EXPECT_FALSE(other != group && isUnder(prefixes[group], QString::fromLatin1(expected[other].first)));
    }
    // With 387 paths in the table, 387 - 355 = 32 endpoints lie outside the groups.
    EXPECT_EQ(grouped, 355);

    const GroupHandlerTable &handlers = groupHandlers();
    ASSERT_EQ(handlers.size(), 23u);
    // Cable redundancy loops (6), failover state (8), device items (17), device statistics (18),
    // temperature (21) and fan (22) can be read but not written.
    const std::set<quint8> readOnly = {6, 8, 17, 18, 21, 22};
    for (const auto &[group, handler] : handlers) {
        EXPECT_EQ(handler.group, group);
        EXPECT_TRUE(bool(handler.getter)) << int(group);
        // Compares both ways: a setter on a read-only group fails, and so does a missing setter on
        // one of the others.
        EXPECT_EQ(!handler.setter, readOnly.count(group) == 1) << int(group);
    }
}

// Checks the collections, the path nodes whose next element is a parameter with listable keys.
// Each count equals that of the group sitting on the parameter, such as 38 for "input/ports/hdmi"
// and for "input/ports/hdmi/{hdmi-port-number}".
TEST(RegistryTablesTest, Collections)
{
    const std::vector<std::pair<const char *, int>> expected = {
        {"devices/items", 2},
        {"groups/items", 26},
        {"input/ports/dvi", 28},
        {"input/ports/hdmi", 38},
        {"input/ports/sdi", 32},
        {"output/network/cable-redundancy/loops", 1},
        {"output/network/frame-remapping/frames", 6},
        {"output/spectrel", 11},
        {"override/test-pattern/frame-store/frames", 5},
        {"presets/items", 2},
    };
    const CollectionTable &table = collections();
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const QString &path = table[i].first;
        EXPECT_EQ(path.toStdString(), expected[i].first);
        const CollectionHandler &handler = table[i].second;
        // A collection needs the three callbacks together: one lists the keys, the other two turn
        // a path element into a key and back.
        EXPECT_TRUE(handler.listKeys && handler.textToKey && handler.keyToText);
        // Every path below the collection continues with one parameter element.
        int count = 0;
        for (const auto &entry : endPointPaths()) {
            if (!isUnder(entry.first, path))
                continue;
            ++count;
            EXPECT_TRUE(entry.first.mid(path.size() + 1).startsWith(QLatin1Char('{'))) << entry.first.toStdString();
        }
        EXPECT_EQ(count, expected[i].second) << expected[i].first;
        // A collection must not lie inside a group. The reverse is normal: the group
        // "input/ports/hdmi/{hdmi-port-number}" lies below the collection "input/ports/hdmi".
        for (const auto &group : groupPaths())
            EXPECT_FALSE(isUnder(path, group.first)) << expected[i].first;
    }
    // Groups and presets differ only for a text that is no number.
    EXPECT_FALSE(table[1].second.textToKey(QStringLiteral("abc")).isValid());
    // Index 9 is "presets/items" and index 1 above is "groups/items", by the order checked in the
    // loop. For presets such a text gives the valid key NoPresetKey, where groups give an invalid
    // one, so a caller testing isValid sees the two cases differently.
    EXPECT_EQ(table[9].second.textToKey(QStringLiteral("abc")), QVariant(NoPresetKey));
}

TEST(RegistryTablesTest, EnumTypes)
{
    const EnumTypeTable &types = enumTypes();
    ASSERT_EQ(types.size(), 27u);
    for (const auto &[kind, descriptor] : types) {
        // The kind stands both as the table's key and inside the descriptor, so the two can drift
        // apart when an entry is copied.
        EXPECT_EQ(descriptor.kind, kind);
        EXPECT_EQ(descriptor.name, enumTypeName(kind));
        // Asserted rather than expected, because the next lines call names and an empty callable
        // would break them.
        ASSERT_TRUE(bool(descriptor.names));
        EXPECT_EQ(descriptor.names(), enumNames(kind));
        EXPECT_FALSE(descriptor.names().isEmpty());
    }
    EXPECT_EQ(types.at(11).names(), (QStringList{"dvi", "hdmi", "sdi"}));
    EXPECT_EQ(types.count(27), 0u);
    EXPECT_EQ(types.count(255), 0u);
}

// Fixes which path elements count as a decimal key. Both parsers accept the same texts and differ
// in their answer to the rest: an invalid variant from numberKeyFromText, NoPresetKey from
// presetKeyFromText.
TEST(RegistryTablesTest, DecimalKeys)
{
    const QVariant invalid;
    // Plain ASCII digits are accepted, leading zeros included, so "007" gives 7. The largest key
    // is 4294967295, the top of 32 unsigned bits; one more is refused instead of wrapping round to
    // 0. Signs, spaces, a decimal point and a hex prefix are refused too.
    const std::vector<std::tuple<const char *, QVariant, QVariant>> cases = {
        // text, numberKeyFromText, presetKeyFromText
        {"3", QVariant(3u), QVariant(3u)},
        {"0", QVariant(0u), QVariant(0u)},
        {"007", QVariant(7u), QVariant(7u)},
        {"4294967295", QVariant(4294967295u), QVariant(4294967295u)},
        {"4294967296", invalid, QVariant(NoPresetKey)},
        {"99999999999", invalid, QVariant(NoPresetKey)},
        {"", invalid, QVariant(NoPresetKey)},
        {"abc", invalid, QVariant(NoPresetKey)},
        {"three", invalid, QVariant(NoPresetKey)},
        {"-1", invalid, QVariant(NoPresetKey)},
        {"+3", invalid, QVariant(NoPresetKey)},
        {" 3", invalid, QVariant(NoPresetKey)},
        {"3.0", invalid, QVariant(NoPresetKey)},
        {"0x10", invalid, QVariant(NoPresetKey)},
        {"\xd9\xa3", invalid, QVariant(NoPresetKey)}, // an Arabic-Indic three
    };
    for (const auto &[text, number, preset] : cases) {
        // Read as UTF-8 so that the last case becomes one digit character outside ASCII. Read as
        // Latin-1, its two bytes would be two unrelated characters and would not test the digit
        // check.
        const QString element = QString::fromUtf8(text);
        EXPECT_EQ(numberKeyFromText(element), number) << text;
        EXPECT_EQ(presetKeyFromText(element), preset) << text;
    }
    // The way back depends on the value, not on the variant's type: 3.0 prints as "3". A negative
    // number, a text that is no number and an invalid variant give an empty text rather than an
    // error.
    const std::vector<std::pair<QVariant, const char *>> texts = {
        {QVariant(3u), "3"},
        {QVariant(3.0), "3"},
        {QVariant(0u), "0"},
        {QVariant(4294967295u), "4294967295"},
        {QVariant(), ""},
        {QVariant(-1), ""},
        {QVariant(QStringLiteral("x")), ""},
    };
    for (const auto &[key, text] : texts)
        EXPECT_EQ(numberKeyToText(key).toStdString(), text) << key.toString().toStdString();
}

// Checks two fixed tables that link endpoint ids: the failover modes with their indices, and the
// startracker endpoints with their counterparts under hidden-markers. Paths are used to find the
// ids, so the test reads without knowing the numbers.
TEST(HandlerTablesTest, FailoverModesAndStarTrackerAliases)
{
    const FailoverModeIndices &modes = failoverModeIndices();
    ASSERT_EQ(modes.size(), 4u);
    const QString prefix = QStringLiteral("output/network/failover/settings/modes/");
    EXPECT_EQ(modes.left.at(*endPointIdOfPath(prefix + "on-partner-fail")), 0);
    EXPECT_EQ(modes.left.at(*endPointIdOfPath(prefix + "on-partner-video-fail")), 1);
    EXPECT_EQ(modes.left.at(*endPointIdOfPath(prefix + "on-button-press")), 2);
    EXPECT_EQ(modes.left.at(*endPointIdOfPath(prefix + "prefer-primary")), 3);
    try {
        // 322 is one of the two ids that no path uses. The next line is reached only if the lookup
        // returns, so a table that answers for an unknown id fails the test.
        modes.left.at(322);
        ADD_FAILURE() << "no error for an id outside the table";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "bimap<>: invalid key");
    }

    const StarTrackerAliases &aliases = starTrackerAliases();
    // 19 is also the number of endpoints in the "output/network/startracker" group.
    ASSERT_EQ(aliases.size(), 19u);
    // The path table leads from path to id. The aliases hold ids, so the opposite direction is
    // built here.
    std::map<EndPointId, QString> pathOf;
    for (const auto &entry : endPointPaths())
        pathOf[entry.second] = entry.first;
    for (const auto &pair : aliases.left) {
        const QString older = pathOf[pair.first].mid(QStringLiteral("output/network/startracker/").size());
        const QString newer = pathOf[pair.second];
        ASSERT_TRUE(newer.startsWith(QStringLiteral("output/network/hidden-markers/"))) << newer.toStdString();
        QString expected = older;
        // A name directly below startracker keeps its name under hidden-markers. A deeper one
        // moves below an extra "startracker/" element and has "star-map-seed" turned into
        // "marker-seed": "x/star-map-seed" would become "startracker/x/marker-seed", while "x"
        // stays "x". The replacement works on a copy because replace changes its string in place.
        if (older.contains(QLatin1Char('/')))
            expected = QStringLiteral("startracker/") + QString(older).replace("star-map-seed", "marker-seed");
        EXPECT_EQ(newer.mid(QStringLiteral("output/network/hidden-markers/").size()), expected);
    }
    // An inner node of the tree is no endpoint, so the lookup comes back empty for it.
    EXPECT_FALSE(endPointIdOfPath(QStringLiteral("output/network")));
}

// ---- Devices and panel types by name, over a project database.

class CollectionKeysTest : public ::testing::Test
{
protected:
    // Gives each test a new database of its own, so the tests can reuse small object ids without
    // meeting one another's objects.
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("remote-keys");
        settings.streamVersion = ProjectStreamVersion;
        // Holds the three arrays that the tests fill: templates, groups and panels. The EndOfTable
        // row closes the list and has to stay last.
        databaseId =
            Archive::createDatabase(settings,
                                    {{FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                     {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 128},
                                     {PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                     {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
        // The uuid is what makes the database count as a loaded project.
        // ListsWithAndWithoutAProject sets a null one and gets NoProjectLoaded although the
        // objects are still there.
        Archive::setDatabaseUuid(QUuid::createUuid(), databaseId);
    }
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    // The serial is set before the panel is added. It is the name from which the device key
    // functions make the path element.
    void addPanel(Archive::ObjectId id, const QByteArray &serial)
    {
        auto panel = std::make_unique<Panel>();
        panel->pendingValues[Panel::SerialNumberPid] = serial;
        add(PANEL_ARRAY_ID, id, std::move(panel));
    }
    void addTemplate(Archive::ObjectId id, const QString &name)
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->name = name;
        add(FIXTURE_TEMPLATE_ARRAY_ID, id, std::move(fixtureTemplate));
    }
    // Takes over the object and commits it in a transaction of its own, so it can be looked up as
    // soon as the helper returns. An object added to a transaction that is not committed is not
    // what these tests want to see.
    void add(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
    }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

// A name becomes a path element in lower case, with "/" written as "%2f" and "%" as "%25". The
// slash must be coded because it separates elements. Other characters, such as the space in
// "tile%2f500 mk2", stay as they are.
TEST_F(CollectionKeysTest, NamesRoundTripThroughTheirElementText)
{
    addPanel(1, "SN-0001");
    addPanel(2, "AB/12%x");
    // A serial that looks like a code itself. Its "%" becomes "%25", giving "%252f"; without that
    // step the element "%2f" would be read back as a slash.
    addPanel(3, "%2f");
    addTemplate(4, QStringLiteral("Tile/500 Mk2"));
    // Function pointers let the device and the panel type functions run through the same two
    // checks.
    struct Case
    {
        QString (*toText)(const QVariant &);
        QVariant (*fromText)(const QString &);
        quint32 id;
        const char *text;
    };
    const std::vector<Case> cases = {
        {deviceKeyToText, deviceKeyFromText, 1, "sn-0001"},
        {deviceKeyToText, deviceKeyFromText, 2, "ab%2f12%25x"},
        {deviceKeyToText, deviceKeyFromText, 3, "%252f"},
        {panelTypeKeyToText, panelTypeKeyFromText, 4, "tile%2f500 mk2"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.toText(QVariant(c.id)).toStdString(), c.text);
        EXPECT_EQ(c.fromText(QString::fromLatin1(c.text)), QVariant(c.id)) << c.text;
    }
    // A client that writes the code in upper case, or leaves the request path as it is.
    EXPECT_EQ(deviceKeyFromText(QStringLiteral("ab%2F12%25x")), QVariant(2u));
    // Neither the raw name nor a text with a stray "%" addresses anything.
    for (const char *text : {"SN-0001", "ab/12%x", "ab%2f12%x", "%2", "%", "%zz", "sn-0002", ""})
        EXPECT_FALSE(deviceKeyFromText(QString::fromLatin1(text)).isValid()) << text;
    // A key without an object, and an invalid key, give an empty text instead of an error.
    EXPECT_EQ(deviceKeyToText(QVariant(9u)), QString());
    EXPECT_EQ(deviceKeyToText(QVariant()), QString());
    // A template id is no panel, and the other way round.
    EXPECT_EQ(deviceKeyToText(QVariant(4u)), QString());
    EXPECT_FALSE(panelTypeKeyFromText(QStringLiteral("sn-0001")).isValid());
}

// Elements are lower-cased, so serials that differ in case alone share one element and a rule has
// to pick the panel. The panels are added as 7, 3, 5, so that neither the first nor the last one
// added is the lowest id.
TEST_F(CollectionKeysTest, NamesEqualButForCaseResolveToTheLowestIdAndAreLoggedOnce)
{
    addPanel(7, "abc");
    addPanel(3, "ABC");
    addPanel(5, "aBc");
    testing_support::LogCapture log;
    // Three lookups of the same text, so that a message written on each lookup would be counted
    // three times below.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(deviceKeyFromText(QStringLiteral("abc")), QVariant(3u));
    // A panel that loses the clash still gets its text, but that text leads back to panel 3. The
    // round trip therefore does not hold for 7.
    EXPECT_EQ(deviceKeyToText(QVariant(7u)), QStringLiteral("abc"));
    int clashes = 0;
    // Counts the log lines that quote the shared lower-case text, whatever else their wording is.
    for (const std::string &line : log.lines())
        clashes += line.find("\"abc\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(clashes, 1) << log.text();
}

// Lists the keys twice over the same objects: first as a loaded project, then with the uuid taken
// away.
TEST_F(CollectionKeysTest, ListsWithAndWithoutAProject)
{
    addPanel(4, "b");
    addPanel(1, "a");
    addTemplate(2, QStringLiteral("T"));
    {
        Archive::EditTransaction transaction;
        // Group keys are the object id plus one: the groups stored under ids 0 and 5 are listed as
        // 1 and 6 below. Panels and templates are listed by the object id itself.
        Archive::ObjectId id = 0;
        Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Group>()));
        id = 5;
        Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Group>()));
        transaction.commit();
    }
    struct Case
    {
        TransactionResult (*list)(QList<QVariant> &);
        QList<QVariant> keys;
    };
    // The panels were added as 4 and then 1, so this also checks that keys come in ascending order
    // and not in the order of adding.
    const std::vector<Case> cases = {
        {listDeviceKeys, {1u, 4u}},
        {listGroupKeys, {1u, 6u}},
        {listPanelTypeKeys, {2u}},
    };
    for (const Case &c : cases) {
        QList<QVariant> keys;
        EXPECT_EQ(c.list(keys).effectiveCode(), Code::Ok);
        EXPECT_EQ(keys, c.keys);
    }
    // The objects stay in the database. A null uuid alone must make the three lists fail, and
    // leave the caller's list empty.
    Archive::setDatabaseUuid(QUuid(), databaseId);
    for (const Case &c : cases) {
        QList<QVariant> keys;
        EXPECT_EQ(c.list(keys).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_TRUE(keys.isEmpty());
    }
}

// A plain TEST, so no fixture creates a database. An exception from one of the calls would fail
// the test, so they have to report the missing database through their ordinary answers.
TEST(CollectionKeysWithoutDatabaseTest, NothingIsFoundAndNothingThrows)
{
    // Set here rather than assumed, so the outcome does not depend on which tests ran before.
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    QList<QVariant> keys;
    EXPECT_EQ(listDeviceKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_FALSE(deviceKeyFromText(QStringLiteral("abc")).isValid());
    EXPECT_EQ(panelTypeKeyToText(QVariant(1u)), QString());
}

// Follows one serial through the whole chain: listed by the collection, turned into an element,
// sent back in a request path, resolved to its key and written out again as a path.
TEST_F(CollectionKeysTest, ASerialHoldingASlashRoundTripsThroughItsPath)
{
    addPanel(6, "AB/12");
    // Installs the program's own tables, so the handlers found through registry() below are the
    // ones it really uses.
    initialiseRegistry();
    const PathMatch items =
        resolvePath(registry(), splitPath(QStringLiteral("devices/items"), QLatin1Char('/')), true, nullptr);
    ASSERT_FALSE(items.isEmpty());
    ASSERT_TRUE(items.current()->collection);
    // Taken from the resolved node rather than called directly, which also proves that
    // "devices/items" is wired to the device functions.
    const CollectionHandler &devices = *items.current()->collection;
    QList<QVariant> keys;
    ASSERT_EQ(devices.listKeys(keys), Code::Ok);
    ASSERT_EQ(keys, QList<QVariant>{6u});
    const QString element = devices.keyToText(keys.first());
    EXPECT_EQ(element, QStringLiteral("ab%2f12"));

    // As a client sends it back, written in any case.
    PathElementList request = splitPath(QStringLiteral("Devices/Items/AB%2F12/Firmware"), QLatin1Char('/'));
    // The order matters. The path is split first, while the slash of the serial is still coded, so
    // "AB%2F12" stays one element. Lower-casing then gives "ab%2f12", the form that the key lookup
    // accepts.
    normalisePath(request);
    const PathMatch match = resolvePath(registry(), request, true, nullptr);
    ASSERT_EQ(match.nodes.size(), 1u);
    // 17 is the group "devices/items/{serial}", to which the firmware endpoint belongs.
    EXPECT_EQ(match.binding.group, 17);
    ASSERT_EQ(match.binding.keys, QList<QVariant>{6u});
    const QList<QVariant> texts = {devices.keyToText(match.binding.keys.first())};
    // joinPath puts the key's text in place of the "{serial}" element. The result is the
    // lower-case form, whatever case the request used.
    EXPECT_EQ(joinPath(match.current()->path(), &texts, QLatin1Char('/')),
              QStringLiteral("devices/items/ab%2f12/firmware"));
}

// Checks the words for type and access codes, and what a descriptor holds when it is built with
// most or with few of its arguments.
TEST(EndPointDescriptorTest, CodesAndConstruction)
{
    const std::vector<std::pair<ValueType, const char *>> words = {
        {Type::String, "String"},
        {Type::Boolean, "Boolean"},
        {Type::Integer, "Integer"},
        {Type::Float, "Float"},
        {Type::ByteArray, "ByteArray"},
        {Type::Enum, "Enum"},
        {Type::Array, "Array"},
        {Type::TestPatternType, "TestPatternType"},
        {8, ""},
        {255, ""},
    };
    // Codes beyond the named types, 8 and 255 here, give an empty word, so callers need no range
    // check of their own.
    for (const auto &[type, word] : words)
        EXPECT_EQ(valueTypeWord(type).toStdString(), word) << int(type);
    EXPECT_EQ(accessText(AccessCode::ReadWrite), QStringLiteral("R/W"));
    EXPECT_EQ(accessText(AccessCode::ReadOnly), QStringLiteral("R/O"));
    EXPECT_EQ(accessText(AccessCode::WriteOnly), QStringLiteral("W/O"));
    EXPECT_EQ(accessText(3), QString());

    // In the order the tables write them: id, title, type, access, summary, details, getter,
    // setter, enumeration, range, precision.
    const EndPointDescriptor typed(323, QStringLiteral("Test Pattern Type"), Type::TestPatternType,
                                   AccessCode::ReadWrite, QStringLiteral("s"), QStringLiteral("d"), getOverrideSettings,
                                   setOverrideSettings, EnumKindOf<TestPatternType>::value,
                                   {QVariant(1), QVariant(50)});
    EXPECT_EQ(typed.enumKind, 10);
    EXPECT_TRUE(typed.hasRange());
    EXPECT_EQ(typed.precision, -1);
    // The bound getter answers: without a project, code 6.
    EXPECT_EQ(typed.getter(QVariant(), 323).effectiveCode(), Code::NoProjectLoaded);
    // Stops after the six leading arguments. The defaults must then mean no handlers, no range and
    // no enumeration.
    const EndPointDescriptor plain(0, QStringLiteral("Active Preset Name"), Type::String, AccessCode::ReadOnly,
                                   QString(), QString());
    EXPECT_FALSE(plain.getter);
    EXPECT_FALSE(plain.setter);
    EXPECT_FALSE(plain.hasRange());
    EXPECT_EQ(plain.enumKind, NoEnum);
}
