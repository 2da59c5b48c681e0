/*
 * Checks the path of fixture templates from the project database to a list view and back to the
 * application's selection. An ArrayTransponder passes changes of the template array to the model,
 * a proxy filters the rows by class and sorts them by name, and a selection model joins a view on
 * that proxy to the ZentavoSelectionManager. The fixture wires the follower, model and proxy in
 * SetUp, but rows appear only after a test calls projectOpened() or reload(), and in the proxy
 * only after a class is made visible.
 */
#include "models/FixtureTemplateModel.h"
#include "models/FixtureTemplateProxyModel.h"
#include "models/FixtureTemplateSelectionModel.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"

#include <QAbstractItemModelTester>
#include <QListView>

#include <gtest/gtest.h>

namespace fixture_template_models_test {

using command_test::commitEdit;
using command_test::SmallProject;
using ItemModels::FixtureTemplateModel;
using ItemModels::FixtureTemplateProxyModel;
using ItemModels::FixtureTemplateSelectionModel;

// Takes the base class, so the same helper reads the source model and the proxy and their orders
// can be compared.
std::vector<std::string> texts(const QAbstractItemModel &model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(model.index(row, 0).data().toString().toStdString());
    return rows;
}

// The edit goes through a commit and not through the model, so the rows can learn of it only from
// the follower.
void renameTemplate(Archive::ObjectId id, const QString &name)
{
    commitEdit([&] { Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, id).as<FixtureTemplate>()->name = name; });
}

// A proxy that counts its filter runs.
class CountingProxy : public FixtureTemplateProxyModel
{
public:
    // Mutable because the overridden filter function is const.
    mutable int filtered = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        ++filtered;
        return FixtureTemplateProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

class FixtureTemplateModelsTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
        follower = std::make_unique<Archive::ArrayTransponder>(FIXTURE_TEMPLATE_ARRAY_ID);
        QObject::connect(follower.get(), &Archive::ArrayTransponder::arrayChanged, &model,
                         &FixtureTemplateModel::onFixtureTemplateArrayChange);
        proxy.setSourceModel(&model);
    }
    void TearDown() override
    {
        // The follower goes before the project is torn down, so changes made by the teardown no
        // longer reach the model.
        follower.reset();
        ZentavoSelectionManager::destroyInstance();
        CommandHarnessTest::TearDown();
    }

    // The proxy and both testers are declared after the model they depend on, directly or through
    // the proxy, and so are destroyed before it.
    FixtureTemplateModel model;
    CountingProxy proxy;
    QAbstractItemModelTester modelTester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::unique_ptr<Archive::ArrayTransponder> follower;
    ZentavoSelectionManager *selection = nullptr;
};

TEST_F(FixtureTemplateModelsTest, TemplatesByClassSortedByName)
{
    model.projectOpened();
    // The source model does not sort: "panel" stands before "other panel" here and after it in the
    // proxy.
    EXPECT_EQ(texts(model), (std::vector<std::string>{"panel", "other panel", "root"}));
    const QModelIndex root = model.index(2, 0);
    EXPECT_EQ(root.data(FixtureTemplateModel::TemplateKeyRole).value<FixTemplateKey>(), SmallProject::rootKey);
    EXPECT_EQ(root.data(FixtureTemplateModel::FixtureClassRole).value<FixtureClass>(), FixtureClass::RootNode);
    // Row 3 is past the end, so index() gives an invalid index and its data is an invalid variant.
    EXPECT_FALSE(model.index(3, 0).data(FixtureTemplateModel::TemplateKeyRole).isValid());
    EXPECT_FALSE(root.data(Qt::UserRole + 9).isValid());

    // Nothing shows until a class is visible; a second identical call filters nothing.
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setClassVisible(0, true);
    EXPECT_EQ(texts(proxy), (std::vector<std::string>{"other panel", "panel"}));
    // The count is compared before and after, since a needless filter run would leave the visible
    // rows the same.
    const int runs = proxy.filtered;
    proxy.setClassVisible(0, true);
    EXPECT_EQ(proxy.filtered, runs);
    proxy.setClassVisible(1, true);
    EXPECT_EQ(texts(proxy), (std::vector<std::string>{"other panel", "panel", "root"}));
    // Class 1 holds the root, so hiding it leaves the two panels whose names change next.
    proxy.setClassVisible(1, false);

    // Natural order, re-sorted as names change; source rows stay.
    renameTemplate(smallProject().panelTemplate, QStringLiteral("Tile 10"));
    renameTemplate(smallProject().otherPanelTemplate, QStringLiteral("Tile 9"));
    // A plain string comparison would put "Tile 10" first, because '1' sorts before '9'; natural
    // order compares 9 with 10.
    EXPECT_EQ(texts(proxy), (std::vector<std::string>{"Tile 9", "Tile 10"}));
    EXPECT_EQ(texts(model), (std::vector<std::string>{"Tile 10", "Tile 9", "root"}));

    model.projectClosed();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FixtureTemplateModelsTest, SelectionFollowsBothWaysAndRemovedRowsDeselect)
{
    // A template in the directory's last slot.
    const Archive::ObjectId last = 127;
    commitEdit([&] {
        auto fixtureTemplate = std::make_shared<FixtureTemplate>();
        fixtureTemplate->name = QStringLiteral("last");
        fixtureTemplate->key = FixTemplateKey(9, 9, 0x1A2);
        Archive::ObjectId id = last;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, id, Archive::ObjectPtr(fixtureTemplate));
    });
    // The model was not loaded before, so this brings in the project's templates along with the
    // new one.
    model.reload();
    proxy.setClassVisible(0, true);
    QListView view;
    view.setModel(&proxy);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view is the parent and deletes the bridge. It is set after setModel(), which installs a
    // default selection model of its own, and it has to work on the same proxy as the view.
    auto *bridge = new FixtureTemplateSelectionModel(&proxy, &view);
    view.setSelectionModel(bridge);
    QObject::connect(selection, &SelectionManager::selectionChanged, bridge,
                     &FixtureTemplateSelectionModel::handleSelectionChange);

    const QModelIndex lastRow = ArchiveObjectModel::findRow(&proxy, last);
    ASSERT_TRUE(lastRow.isValid());
    bridge->select(lastRow, QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(selection->isSelected(FIXTURE_TEMPLATE_ARRAY_ID, last));

    // A range goes to the manager at once: rows "last" and "other panel".
    bridge->select(QItemSelection(proxy.index(0, 0), proxy.index(1, 0)), QItemSelectionModel::Select);
    // "last" was selected already and Select adds to that, so the range brings the count to two
    // and not three.
    EXPECT_EQ(selection->selection(FIXTURE_TEMPLATE_ARRAY_ID).count(), 2u);
    EXPECT_TRUE(selection->isSelected(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().otherPanelTemplate));

    // The manager's changes come back into the view.
    const auto rowOf = [&](Archive::ObjectId id) { return ArchiveObjectModel::findRow(&proxy, id); };
    selection->selectFixtureTemplate(smallProject().panelTemplate, SelectionManager::Select);
    EXPECT_TRUE(bridge->isSelected(rowOf(smallProject().panelTemplate)));
    selection->selectFixtureTemplate(smallProject().otherPanelTemplate, SelectionManager::Deselect);
    EXPECT_FALSE(bridge->isSelected(rowOf(smallProject().otherPanelTemplate)));

    // The deleted template leaves the application selection before its row goes.
    commitEdit(
        [&] { Archive::removeObject(FIXTURE_TEMPLATE_ARRAY_ID, Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, last)); });
    EXPECT_FALSE(selection->isSelected(FIXTURE_TEMPLATE_ARRAY_ID, last));
    // The other selected template must survive the removal.
    EXPECT_TRUE(selection->isSelected(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate));

    // Clearing in the view also has to empty the manager's selection for this array.
    bridge->clear();
    EXPECT_FALSE(selection->isSelected(FIXTURE_TEMPLATE_ARRAY_ID, SelectionManager::AnyObject));
}

} // namespace fixture_template_models_test
