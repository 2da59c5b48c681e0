/*
 * Checks the MIREL objects of a project: the numbered seams, modules and panel of a fixture, the
 * mode settings and state, and the lists of adjacent fixtures. The item tests build grids from a
 * fixture number and a size, given directly or taken from a template in a temporary database, and
 * compare ids, lookup and limits. The stream tests write older layouts by hand, read them back,
 * and compare one-line texts made by the describe() overloads. Those texts are the common ground
 * of the tests, so a field missing there goes unchecked in the comparisons.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::failure;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Seams read id:x,y followed by v or h for the direction, E for a panel edge, s for selected and h
// for highlighted. A minus sign means not visible and x not enabled, so an ordinary seam carries
// no mark for these two.
std::string describe(const MirelItems &items)
{
    QString text = QStringLiteral("template %1 seams").arg(qint32(items.fixtureTemplateId));
    for (const MirelSeam &s : items.seams)
        text += QStringLiteral(" %1:%2,%3%4%5%6%7%8%9")
                    .arg(s.id)
                    .arg(s.x)
                    .arg(s.y)
                    .arg(s.vertical ? "v" : "h")
                    .arg(s.panelEdge ? "E" : "")
                    .arg(s.selected ? "s" : "")
                    .arg(s.highlighted ? "h" : "")
                    .arg(s.visible ? "" : "-")
                    .arg(s.enabled ? "" : "x");
    text += QStringLiteral(" modules");
    for (const MirelModule &m : items.modules)
        text += QStringLiteral(" %1:%2,%3%4%5")
                    .arg(m.id)
                    .arg(m.x)
                    .arg(m.y)
                    .arg(m.selected ? "s" : "")
                    .arg(m.highlighted ? "h" : "");
    text += QStringLiteral(" panel %1:%2,%3").arg(items.panelItem.id).arg(items.panelItem.x).arg(items.panelItem.y);
    return text.toStdString();
}

// The form for lookup results, whose common item type has only position, id and the two selection
// flags. Seams found by id are therefore shown without direction or edge.
std::string describe(const std::vector<MirelModule> &items)
{
    QString text;
    for (const MirelModule &m : items)
        text += QStringLiteral("%1%2:%3,%4%5%6")
                    .arg(text.isEmpty() ? "" : " ")
                    .arg(m.id)
                    .arg(m.x)
                    .arg(m.y)
                    .arg(m.selected ? "s" : "")
                    .arg(m.highlighted ? "h" : "");
    return text.toStdString();
}

TEST(MirelItemsTest, NumbersTheSeamsAndModulesOfTheGrid)
{
    // Fixture 3 has its seams from 3 * 1024 = 3072, its modules from 2252800 + 3 * 256 = 2253568,
    // and its panel at 2816000 + 3. Two columns and one row give 3 vertical and 4 horizontal
    // seams.
    const MirelItems items(3, 8, 2, 1);
    // Vertical seams of the only row, each followed by the module to its right, then the
    // horizontal seams column by column.
    EXPECT_EQ(describe(items),
              "template 8 seams 3072:0,0vE 3073:1,0v 3074:2,0vE 3075:0,0hE 3076:0,1hE 3077:1,0hE "
              "3078:1,1hE modules 2253568:0,0 2253569:1,0 panel 2816003:0,0");
    EXPECT_EQ(items.seamIds(), (std::vector<qint32>{3072, 3073, 3074, 3075, 3076, 3077, 3078}));
    EXPECT_EQ(items.moduleIds(), (std::vector<qint32>{2253568, 2253569}));

    // With two rows the order shows: ids run down a column before moving to the next. The
    // horizontal seam at 0,1 lies between the two modules and is the only one without the edge
    // mark.
    const MirelItems twoRows(0, 1, 1, 2);
    EXPECT_EQ(describe(twoRows),
              "template 1 seams 0:0,0vE 1:0,1vE 2:1,0vE 3:1,1vE 4:0,0hE 5:0,1h 6:0,2hE modules "
              "2252800:0,0 2252801:0,1 panel 2816000:0,0");
}

// Seam ids of fixture f end below fixture f + 1's, module ids likewise, and the kinds stay apart:
// a grid that would break that is refused instead of mixing two fixtures' items.
TEST(MirelItemsTest, RefusesWhatTheNumberingCannotHold)
{
    // A grid has (columns + 1) * rows + columns * (rows + 1) seams, of which 1024 fit, and columns
    // * rows modules, of which 256 fit. Either limit can be the one that refuses: 257x1 has too
    // many modules, while 1025x0 has no module but 1025 seams. Fixture 2199 is the last one,
    // because the seams of fixture 2200 would begin at 2200 * 1024 = 2252800, the first module id.
    const struct
    {
        quint32 fixture;
        int columns;
        int rows;
        bool accepted;
    } cases[] = {
        {0, 0, 0, true},     {0, 16, 16, true}, // 544 seams, 256 modules
        {0, 16, 17, false}, // 272 modules
        {0, 256, 1, true},   {0, 257, 1, false},   {0, 0, 1024, true}, // 1024 seams, no module
        {0, 0, 1025, false}, {0, 1025, 0, false},  {0, -1, 1, false},   {0, 1, -1, false},
        {0, -1, -1, false},  {2199, 16, 16, true}, {2200, 1, 1, false}, {0xFFFFFFFF, 1, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "fixture " << c.fixture << " grid " << c.columns << "x" << c.rows);
        if (!c.accepted) {
            // The constructor throws, so a refused grid leaves no half-numbered object behind.
            EXPECT_THROW(MirelItems(c.fixture, 0, c.columns, c.rows), std::range_error);
            continue;
        }
        const MirelItems items(c.fixture, 0, c.columns, c.rows);
        // Checks the seams against the fixture's own block of 1024 ids, and below the modules
        // against its block of 256.
        for (qint32 id : items.seamIds()) {
            EXPECT_GE(id, qint32(c.fixture) * 1024);
            EXPECT_LT(id, qint32(c.fixture + 1) * 1024);
            EXPECT_EQ(mirelItemKindMask(id), 0x3C);
        }
        for (qint32 id : items.moduleIds()) {
            EXPECT_GE(id, 2252800 + qint32(c.fixture) * 256);
            EXPECT_LT(id, 2252800 + qint32(c.fixture + 1) * 256);
            EXPECT_EQ(mirelItemKindMask(id), 1);
        }
        EXPECT_EQ(mirelItemKindMask(items.panelItem.id), 2);
    }
    EXPECT_EQ(failure([] { MirelItems(5, 0, 16, 17); }),
              "Cannot number the adjustment items of fixture 5: its template has 272 modules, more than the 256 a "
              "fixture may have");
}

TEST(MirelItemsTest, KindOfAnId)
{
    // The ids sit at the borders of the ranges: seams end at 2252799, modules run from 2252800 to
    // 2815999, and the panel ids follow, with 2818199 for fixture 2199.
    const struct
    {
        qint32 id;
        qint32 mask;
    } cases[] = {{0, 0x3C}, {2252799, 0x3C}, {2252800, 1}, {2815999, 1}, {2816000, 2}, {2818199, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(mirelItemKindMask(c.id), c.mask) << c.id;
}

TEST(MirelItemsTest, LooksItemsUpByIdAndSkipsOtherFixtures)
{
    MirelItems items(3, 8, 2, 1);
    items.seams[2].selected = true;
    items.modules[1].highlighted = true;
    // Fixture 3 owns seams 3072 to 3078 and modules 2253568 and 2253569. Ids just outside, such as
    // 3071 or 2253570, are left out without an error, and the found items follow the order of the
    // request.
    const struct
    {
        std::vector<qint32> ids;
        const char *items;
    } cases[] = {
        // Seams come as {x, y, id, selected, highlighted}, in list order.
        {{3074, 3071, 3072, 3079, 4000}, "3074:2,0s 3072:0,0"},
        {{2253569, 2253568, 2253567, 2253570}, "2253569:1,0h 2253568:0,0"},
        {{2816003}, "2816003:0,0"},
        // The first id decides the kind.
        {{3072, 2253568}, "3072:0,0"},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(items.itemsById(c.ids)), c.items) << c.items;
    // This lookup returns whole seams, so the edge flag is available here, unlike in the result of
    // itemsById().
    EXPECT_EQ(items.seamsById({3078, 3070}).size(), 1u);
    EXPECT_TRUE(items.seamsById({3078, 3070})[0].panelEdge);
    // A seam id given to the module lookup is skipped like an unknown one.
    EXPECT_EQ(describe(items.modulesById({2253568, 3072})), "2253568:0,0");
    // A default object has no seams, so even id 0, the first seam of fixture 0, is not found.
    EXPECT_TRUE(MirelItems().seamsById({0}).empty());
}

TEST(MirelItemsTest, BuildsFromTheTemplateInTheProject)
{
    // The object types are registered before the database is created and a template is stored in
    // it.
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("mirel-items-test");
    settings.streamVersion = ProjectStreamVersion;
    const Archive::DatabaseId databaseId =
        Archive::createDatabase(settings,
                                {{FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 4},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    // The MirelItems constructor gets no database id and looks the template up in the current
    // database, so this one must be made current first.
    Archive::setCurrentDatabaseId(databaseId);
    {
        Archive::EditTransaction transaction;
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        // The template's horizontal count becomes the columns and the vertical count the rows, so
        // the result must equal the grid built directly as 2x1.
        fixtureTemplate->horizontalLdms = 2;
        fixtureTemplate->verticalLdms = 1;
        Archive::ObjectId id = 2;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixtureTemplate)));
        // The open transaction already sees the new template.
        EXPECT_EQ(describe(MirelItems(3, 2)), describe(MirelItems(3, 2, 2, 1)));
        transaction.commit();
    }
    EXPECT_EQ(describe(MirelItems(3, 2)), describe(MirelItems(3, 2, 2, 1)));
    // Array 0x80000000 aside, only object 2 was added, so template 1 cannot be found and the error
    // names both the fixture and the template.
    EXPECT_EQ(failure([] { MirelItems(3, 1); }),
              "Cannot build the adjustment items of fixture 3: template 1 is missing");
    Archive::destroyDatabase(databaseId);
}

TEST(MirelItemsTest, StreamsInEveryLayout)
{
    // A 1x1 grid has four seams. Seam 0 keeps its defaults for the byte check below, while the
    // others each differ in one flag, so that mixed-up flags change the text.
    MirelItems items(1, 6, 1, 1);
    items.seams[1].selected = true;
    items.seams[2].visible = false;
    items.seams[3].enabled = false;
    items.modules[0].selected = true;
    items.panelItem.highlighted = true;
    const QByteArray current = streamOf([&](OutStream &out) { items.write(out); });
    EXPECT_BYTES(current.left(10),
                 bytes({0x00, 0x00, 0x00, 0x06, // template
                        0x00, 0x06, 0x00, 0x00, 0x00, 0x04})); // a vector of 4 seams
    // The first seam starts after the 4-byte template id and the 6-byte vector header. It takes 20
    // bytes: 2 for the block marker, 8 for the position, 4 for the id and one for each of six
    // flags.
    EXPECT_BYTES(current.mid(10, 20), bytes({0x00, 0x92, // seam block
                                             0,    0,    0,    0,    0, 0, 0, 0, // x, y
                                             0x00, 0x00, 0x04, 0x00, // id 1024
                                             0,    0,    1,    1,    1, 1})); // flags: vertical, visible, enabled, edge
    for (const uint16_t version : {uint16_t(403), ProjectStreamVersion}) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                // Version 403 is the last with a base block in front; the items themselves are
                // written by the same call for both versions.
                if (version < 404)
                    baseBlock(out);
                items.write(out);
            },
            version);
        const std::unique_ptr<MirelItems> read = readObject<MirelItems>(stream, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), describe(items)) << version;
    }
    const std::unique_ptr<MirelItems> copy = cloneOf(items);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(items));
}

// Four digits for the flags in stream order, then the selection mask as a signed number.
std::string describe(const MirelModeData &d)
{
    return QStringLiteral("%1%2%3%4 %5")
        .arg(d.seamCorrectionEnabled)
        .arg(d.moduleCmsEnabled)
        .arg(d.hideAdjustments)
        .arg(d.fineControls)
        .arg(d.selectionMask)
        .toStdString();
}

TEST(MirelModeDataTest, FieldsNewerThanTheStreamTakeTheirDefaults)
{
    // The versions sit on both sides of each added field: 100, 123, 141 and 167. Version 99 holds
    // none of them and so shows the defaults, 1110 and 60. That 60 is 0x3C, the mask of the seam
    // ids.
    const struct
    {
        uint16_t version;
        const char *read;
    } cases[] = {
        {99, "1110 60"},
        {100, "0010 60"},
        {122, "0010 60"},
        {123, "0000 60"},
        {140, "0000 60"},
        {141, "0001 60"},
        {166, "0001 60"},
        {167, "0001 -2"},
        {403, "0001 -2"},
        {404, "0001 -2"},
        {ProjectStreamVersion, "0001 -2"},
    };
    for (const auto &c : cases) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                if (c.version < 404)
                    baseBlock(out);
                // The values written differ from the defaults, so the text shows which fields came
                // from the stream. In version 123, for example, the third flag turns from 1 to 0.
                if (c.version >= 100)
                    out << false << false;
                if (c.version >= 123)
                    out << false;
                if (c.version >= 141)
                    out << true;
                if (c.version >= 167)
                    out << qint16(-2);
            },
            c.version);
        // Read into an object away from the defaults: what the stream lacks is reset.
        MirelModeData data;
        data.seamCorrectionEnabled = false;
        data.moduleCmsEnabled = false;
        data.hideAdjustments = false;
        data.fineControls = true;
        data.selectionMask = 0x30;
        // The id is not part of the stream data, so reading must leave it at 5.
        data.setId(5);
        BytesInStream in(stream, c.version);
        data.read(in.stream());
        // Nothing may be left over; bytes remaining here would mean that a field was skipped for
        // this version.
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << c.version;
        EXPECT_EQ(describe(data), c.read) << "version " << c.version;
        EXPECT_EQ(data.id(), 5u);
    }
    MirelModeData data;
    data.selectionMask = 0x30;
    // The current layout is one byte for each flag and two big-endian bytes for the mask.
    EXPECT_BYTES(streamOf([&](OutStream &out) { data.write(out); }), bytes({1, 1, 1, 0, 0x00, 0x30}));
    for (const std::unique_ptr<MirelModeData> &copy : {roundTrip(data), cloneOf(data)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(describe(*copy), describe(data));
    }

    MirelModeState state;
    state.imageActive = true;
    // Only the second flag is set, which fixes the order: modeActive first, then imageActive.
    EXPECT_BYTES(streamOf([&](OutStream &out) { state.write(out); }), bytes({0, 1}));
    for (const std::unique_ptr<MirelModeState> &copy : {roundTrip(state), cloneOf(state)}) {
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->modeActive);
        EXPECT_TRUE(copy->imageActive);
    }
}

// Neighbours are printed as [fixture own-edges other-edges] behind the fixture they belong to. The
// lists called first and second are linkItems and unlinkItems, and the last four numbers are the
// progress fields.
std::string describe(const MirelAdjacentFixtures &a)
{
    QString text = QStringLiteral("adjacency");
    for (const auto &[fixture, neighbours] : a.adjacency) {
        text += QStringLiteral(" %1:").arg(fixture);
        for (const MirelAdjacentFixtures::AdjacentEdge &n : neighbours)
            text += QStringLiteral("[%1 %2 %3]").arg(n.fixtureId).arg(n.ownEdges).arg(n.otherEdges);
    }
    auto list = [](const std::vector<qint32> &ids) {
        QString text;
        for (qint32 id : ids)
            text += QStringLiteral(" %1").arg(id);
        return text;
    };
    text += QStringLiteral(" first") + list(a.linkItems) + QStringLiteral(" second") + list(a.unlinkItems) +
        QStringLiteral(" lists");
    for (const auto &[key, ids] : a.pendingTransmission)
        text += QStringLiteral(" %1:(%2)").arg(key).arg(list(ids).trimmed());
    text += QStringLiteral(" progress %1 %2 %3 %4")
                .arg(a.parameterTotal)
                .arg(a.parametersSent)
                .arg(a.finishRequested)
                .arg(a.fixturesPending);
    return text.toStdString();
}

TEST(MirelAdjacentFixturesTest, ReadsRepeatedKeysAndRoundTrips)
{
    for (const uint16_t version : {uint16_t(403), ProjectStreamVersion}) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                if (version < 404)
                    baseBlock(out);
                // The adjacency is stored as a plain count and entries without a type marker,
                // unlike the vectors and the map further down. Each entry is a fixture id, its
                // number of neighbours and then three numbers per neighbour.
                out << qint32(3);
                out << quint32(4) << qint32(1) << quint32(5) << qint32(-1) << qint32(2);
                // A fixture with no neighbours still keeps its entry, shown as "2:" in the result.
                out << quint32(2) << qint32(0);
                // A repeated fixture adds to its list.
                out << quint32(4) << qint32(1) << quint32(3) << qint32(7) << qint32(8);
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(2) << qint32(9) << qint32(-9);
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(0);
                out.beginType(Archive::TypeCode::Map, true);
                out << quint32(2);
                for (qint32 last : {1, 2}) {
                    // A repeated key keeps the list read last.
                    out << quint32(6);
                    out.beginType(Archive::TypeCode::Vector, true);
                    out << quint32(1) << last;
                }
                // The progress fields close the stream: total, sent, finish requested and fixtures
                // pending.
                out << qint32(10) << qint32(4) << true << qint32(3);
            },
            version);
        const std::unique_ptr<MirelAdjacentFixtures> read = readObject<MirelAdjacentFixtures>(stream, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), "adjacency 2: 4:[5 -1 2][3 7 8] first 9 -9 second lists 6:(2) progress 10 4 1 3")
            << version;
        // Fixture 4 has the neighbours of both its entries. Fixture 5 occurs only as a neighbour,
        // never as an entry of its own, so asking for it gives an empty list.
        EXPECT_EQ(read->adjacentTo(4).size(), 2u);
        EXPECT_TRUE(read->adjacentTo(5).empty());
        // The merged object is what gets written and cloned, so here the repeated keys no longer
        // occur and the text must stay the same.
        for (const std::unique_ptr<MirelAdjacentFixtures> &copy : {roundTrip(*read), cloneOf(*read)}) {
            ASSERT_TRUE(copy);
            EXPECT_EQ(describe(*copy), describe(*read));
        }
    }
    // A negative count is refused like one too large for the stream.
    const QByteArray negative = streamOf([](OutStream &out) { out << qint32(-1); });
    // The stream holds nothing but the count -1, so the exception must come from reading the count
    // or from looking for entries that are not there.
    BytesInStream in(negative, ProjectStreamVersion);
    MirelAdjacentFixtures adjacent;
    EXPECT_THROW(adjacent.read(in.stream()), std::runtime_error);
}

} // namespace
