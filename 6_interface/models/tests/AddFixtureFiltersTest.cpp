/*
 * Checks which rows two proxy models let through from one hand-built tree of manufacturers and
 * fixture types. SetUp() fills a small project, a lookup for library templates and a canvas rate,
 * then makes the same tree the source of both proxies; the tree holds keys and classes, so names
 * and maximum rates have to come from the template found for a key. The tests call the proxies'
 * setters and notifications directly and compare listed(), which flattens the visible rows into
 * strings. Root nodes appear once projectOpened() has run, and after a canvas edit the test itself
 * passes the change on.
 */
#include "models/AddFixtureProxyModel.h"
#include "models/ChangeFixtureTypeProxyModel.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <map>

namespace add_fixture_filters_test {

using command_test::commitEdit;
using command_test::SmallProject;

// listed() prints makers in decimal, so 0x1A2 appears as 418 and 0x2B3 as 691. The full first row
// therefore reads "418:1,2,3,9,10".
constexpr quint16 Maker = 0x1A2;
constexpr quint16 OtherMaker = 0x2B3;
const FixTemplateKey libraryKey{9, 3, Maker};
// No template is stored under this key, so the lookup installed in SetUp() returns null for it.
// Product 10 stays in the lists that would need a template to turn it away.
const FixTemplateKey unknownKey{10, 3, Maker};
const FixTemplateKey otherMakerKey{1, 1, OtherMaker};

// The library's tree as the add-fixture panel sees it: manufacturer rows with their types, seven
// columns, the key in role 257 and the class in role 258.
class LibraryTree : public QStandardItemModel
{
public:
    LibraryTree()
    {
        setColumnCount(7);
        addMaker(Maker,
                 {SmallProject::panelKey, SmallProject::otherPanelKey, SmallProject::rootKey, libraryKey, unknownKey});
        addMaker(OtherMaker, {otherMakerKey});
    }

    void addMaker(quint16 maker, const std::vector<FixTemplateKey> &keys)
    {
        auto *row = new QStandardItem(QStringLiteral("maker %1").arg(maker));
        // The maker's own key carries 0xFF in its other two fields; listed() reads just the
        // manufacturer number from it.
        row->setData(QVariant::fromValue(FixTemplateKey(0xFF, 0xFF, maker)), Qt::UserRole + 1);
        for (const FixTemplateKey &key : keys) {
            QList<QStandardItem *> cells;
            for (int column = 0; column < 7; ++column)
                cells.append(new QStandardItem(QStringLiteral("%1/%2").arg(key.productId).arg(column)));
            cells[0]->setData(QVariant::fromValue(key), Qt::UserRole + 1);
            // The class follows from the key: product 3 is the one root node in the tree, which is
            // why it is the entry that comes and goes with the project and the array tool.
            cells[0]->setData(
                QVariant::fromValue(key == SmallProject::rootKey ? FixtureClass::RootNode : FixtureClass::Fixture),
                Qt::UserRole + 2);
            row->appendRow(cells);
        }
        // The row joins the model with its children already attached. From here the model owns the
        // row, and the row owns its cells.
        appendRow(row);
    }
};

// "maker:product,product" per visible manufacturer row.
std::vector<std::string> listed(const QAbstractItemModel &model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex maker = model.index(row, 0);
        // A maker that stays visible with no visible types yields its number and a bare colon,
        // such as "691:", which differs from a maker that is filtered out and adds no string.
        std::string text = std::to_string(maker.data(Qt::UserRole + 1).value<FixTemplateKey>().manufacturerId) + ":";
        for (int child = 0; child < model.rowCount(maker); ++child)
            text += (child ? "," : "") +
                std::to_string(model.index(child, 0, maker).data(Qt::UserRole + 1).value<FixTemplateKey>().productId);
        rows.push_back(text);
    }
    return rows;
}

class CountingFilter : public AddFixtureProxyModel
{
public:
    using AddFixtureProxyModel::AddFixtureProxyModel;
    // Mutable because filterAcceptsRow() is const. It grows by one for each row tested, makers and
    // types alike, so an unchanged value means that no filtering ran.
    mutable int filtered = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        ++filtered;
        return AddFixtureProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

class AddFixtureFiltersTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because smallProject() and the edits below need its project;
        // TearDown() runs in the opposite order.
        CommandHarnessTest::SetUp();
        auto library = std::make_shared<FixtureTemplate>();
        library->name = QStringLiteral("Zeta Tile");
        library->shortName = QStringLiteral("ZT");
        library->key = libraryKey;
        libraryTemplates[libraryKey] = library;
        auto other = std::make_shared<FixtureTemplate>();
        other->name = QStringLiteral("Beta");
        other->key = otherMakerKey;
        other->maxFrameRate = 30.0;
        libraryTemplates[otherMakerKey] = other;
        // The lookup captures this fixture, so TearDown() has to take it away before the map it
        // searches is destroyed. A key that is not in the map gives null instead of an empty
        // template.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = libraryTemplates.find(key);
            return found == libraryTemplates.end() ? nullptr : found->second.get();
        });
        commitEdit([&] {
            auto *panel =
                Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate).as<FixtureTemplate>();
            panel->name = QStringLiteral("Alpha Panel");
            panel->maxFrameRate = 60.0;
            Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().otherPanelTemplate)
                .as<FixtureTemplate>()
                ->maxFrameRate = 59.94;
            auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
            // 60 with the fractional flag is 60 * 0.999000999 = 59.94005994 Hz. A panel limited to
            // 60.0 reaches that and one limited to 59.94 just misses it, so the two project panels
            // fall on different sides of the limit.
            canvas->capacity.frameRate = FrameRate(60.0, true);
        });
        filter.setSourceModel(&tree);
        changeType.setSourceModel(&tree);
    }
    void TearDown() override
    {
        setLibraryTemplateLookup(nullptr);
        CommandHarnessTest::TearDown();
    }

    std::map<FixTemplateKey, std::shared_ptr<FixtureTemplate>> libraryTemplates;
    // Members are destroyed in reverse order: the testers first, then the proxies, then this tree,
    // so neither proxy outlives its source.
    LibraryTree tree;
    CountingFilter filter{nullptr, nullptr, nullptr};
    ChangeFixtureTypeProxyModel changeType{nullptr, nullptr, nullptr};
    QAbstractItemModelTester filterTester{&filter, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester changeTester{&changeType, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

TEST_F(AddFixtureFiltersTest, RulesOfTheAddFixtureList)
{
    // Before a project: no root nodes; a type no template describes passes.
    const std::string all = std::to_string(Maker) + ":1,2,3,9,10";
    const std::string allButRoot = std::to_string(Maker) + ":1,2,9,10";
    const std::string other = std::to_string(OtherMaker) + ":1";
    EXPECT_EQ(listed(filter), (std::vector<std::string>{allButRoot, other}));
    EXPECT_EQ(filter.columnCount(), 3);
    // The proxy shows three of the seven source columns. An unlabelled header shows its source
    // section plus one, so "6" means that proxy column 1 is source column 5.
    EXPECT_EQ(filter.headerData(1, Qt::Horizontal).toString(), QStringLiteral("6"));

    const FerroPlatformDefinition ferro;
    filter.projectOpened(ferro);
    EXPECT_EQ(listed(filter), (std::vector<std::string>{all, other}));

    struct Case
    {
        const char *name;
        std::function<void()> set;
        std::vector<std::string> rows;
        std::function<void()> reset;
    };
    // A maker row disappears with its last passing type. With the supported filter on, the other
    // maker's single type reaches 30 Hz, so its whole row goes, while product 2 with 59.94 drops
    // out of a row that stays.
    const Case cases[] = {
        {"used only",
         [&] { filter.setUsedOnly(true); },
         {std::to_string(Maker) + ":1,2,3"},
         [&] { filter.setUsedOnly(false); }},
        {"supported only below 59.94005994 Hz",
         [&] { filter.setSupportedOnly(true); },
         {std::to_string(Maker) + ":1,3,9,10"},
         [&] { filter.setSupportedOnly(false); }},
        {"online only without a panel network",
         [&] { filter.setOnlineOnly(true); },
         {},
         [&] { filter.setOnlineOnly(false); }},
        // The type that no template describes is never searched.
        {"spaces only",
         [&] { filter.setFilterText(QStringLiteral("   ")); },
         {std::to_string(Maker) + ":10"},
         [&] { filter.setFilterText(QString()); }},
        {"either word, any case, in the Name",
         [&] { filter.setFilterText(QStringLiteral("ALPHA  zeta")); },
         {std::to_string(Maker) + ":1,9,10"},
         [&] { filter.setFilterText(QString()); }},
        {"inside the ShortName",
         [&] { filter.setFilterText(QStringLiteral("z")); },
         {std::to_string(Maker) + ":9,10"},
         [&] { filter.setFilterText(QString()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing again after the reset shows that the case left no setting behind for the next
        // one.
        c.set();
        EXPECT_EQ(listed(filter), c.rows);
        c.reset();
        EXPECT_EQ(listed(filter), (std::vector<std::string>{all, other}));
    }

    // Setting a flag to its value does not filter again.
    const int runs = filter.filtered;
    filter.setUsedOnly(false);
    filter.setOnlineOnly(false);
    filter.setSupportedOnly(false);
    filter.setFilterText(QString());
    EXPECT_EQ(filter.filtered, runs);

    // A canvas rate change re-filters the supported list.
    filter.setSupportedOnly(true);
    // At 25 Hz the limits of 60, 59.94 and 30 Hz are all high enough, so products 2 and 1 of the
    // two makers return even with the supported filter still on.
    commitEdit([&] {
        Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->capacity.frameRate = FrameRate(25.0, false);
    });
    filter.canvasPropertiesChanged(Archive::ObjectChangeSignal(Archive::CURRENT_DATABASE, canvasPropertiesRef.arrayId,
                                                               canvasPropertiesRef.objectId,
                                                               Archive::getObject(canvasPropertiesRef), {}));
    EXPECT_EQ(filter.canvasFrameRate(), FrameRate(25.0, false));
    EXPECT_EQ(listed(filter), (std::vector<std::string>{all, other}));
}

TEST_F(AddFixtureFiltersTest, ChangeTypeKeepsOneClass)
{
    const FerroPlatformDefinition ferro;
    changeType.projectOpened(ferro);
    // An open project is not enough here: until a class is chosen the list is empty, and -1 below
    // brings it back to that state.
    EXPECT_EQ(changeType.rowCount(), 0);
    changeType.setFixtureClass(1);
    // The other maker's row stays: its types pass the add-fixture rules, whatever their class.
    EXPECT_EQ(listed(changeType),
              (std::vector<std::string>{std::to_string(Maker) + ":3", std::to_string(OtherMaker) + ":"}));
    changeType.setFixtureClass(0);
    EXPECT_EQ(listed(changeType),
              (std::vector<std::string>{std::to_string(Maker) + ":1,2,9,10", std::to_string(OtherMaker) + ":1"}));
    changeType.setFixtureClass(-1);
    EXPECT_EQ(changeType.rowCount(), 0);
}

TEST_F(AddFixtureFiltersTest, NoRootNodesWhileTheArrayToolDraws)
{
    UndoStack undoStack{12u};
    StateMachine machine(&undoStack, nullptr);
    machine.processPendingEvents();
    AddFixtureProxyModel drawing(nullptr, nullptr, &machine);
    drawing.setSourceModel(&tree);
    const FerroPlatformDefinition ferro;
    // Without an open project the root node would be hidden anyway, and its absence during drawing
    // would prove nothing.
    drawing.projectOpened(ferro);
    const std::string all = std::to_string(Maker) + ":1,2,3,9,10";
    ASSERT_EQ(listed(drawing).front(), all);

    // post() queues the event; the state, and with it the filter, changes when the pending events
    // are processed.
    machine.post(StateMachine::startDrawArrayEvent);
    machine.processPendingEvents();
    EXPECT_TRUE(drawing.isDrawingArray());
    EXPECT_EQ(listed(drawing).front(), std::to_string(Maker) + ":1,2,9,10");
    machine.post(StateMachine::finishDrawArrayEvent);
    machine.processPendingEvents();
    EXPECT_FALSE(drawing.isDrawingArray());
    EXPECT_EQ(listed(drawing).front(), all);
}

} // namespace add_fixture_filters_test
