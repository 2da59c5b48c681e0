/*
 * Cases for the group list and its sorted view, both process-wide instances. Groups are changed in
 * the store inside commits, an ArrayTransponder passes each array change to the GroupModel, and
 * the proxy on top puts the rows in natural order. The source fills only on reload(), starts with
 * a "None" row, and then appends or updates rows in place. As the instances outlive a case, the
 * fixture has to detach and empty them before the project goes away.
 */
#include "models/GroupModel.h"
#include "models/GroupProxyModel.h"

#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace group_models_test {

using command_test::commitEdit;

std::vector<std::string> texts(const QAbstractItemModel &model)
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(model.index(row, 0).data().toString().toStdString());
    return rows;
}

// Adds a group in a commit of its own. The id goes in as INVALID_OBJECT and is set by addObject(),
// so it is meaningful only once the commit has run.
Archive::ObjectId addGroup(const QString &name)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto group = std::make_shared<Group>();
        group->name = name;
        Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(group));
    });
    return id;
}

void renameGroup(Archive::ObjectId id, const QString &name)
{
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, id).as<Group>()->name = name; });
}

// The process-wide models, emptied again after each case.
class GroupModelsTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The base SetUp() comes first because the transponder follows an array of the project.
        // The model is still empty afterwards: each case calls reload() itself.
        follower = std::make_unique<Archive::ArrayTransponder>(GROUP_ARRAY_ID);
        QObject::connect(follower.get(), &Archive::ArrayTransponder::arrayChanged, model,
                         &GroupModel::onGroupArrayChange);
    }
    void TearDown() override
    {
        // The order matters: with the follower gone, no array change from the teardown can reach
        // the shared model and refill it for the next case.
        follower.reset();
        model->clear();
        CommandHarnessTest::TearDown();
    }

    // Borrowed pointers that the fixture must not delete. They stand before the testers, whose
    // initialisers use them, since members are initialised in declaration order.
    GroupModel *model = GroupModel::instance();
    GroupProxyModel *proxy = GroupProxyModel::instance();
    QAbstractItemModelTester modelTester{model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::unique_ptr<Archive::ArrayTransponder> follower;
};

TEST_F(GroupModelsTest, NoneFirstThenNaturalOrderAndFollowingTheArray)
{
    EXPECT_EQ(GroupModel::instance(), model);
    EXPECT_EQ(proxy->sourceModel(), model);
    EXPECT_EQ(model->rowCount(), 0);

    // The small project's two groups have no names.
    model->reload();
    // Groups with an empty name get a made-up label, while the leading "None" row carries
    // INVALID_OBJECT as its id.
    EXPECT_EQ(texts(*model), (std::vector<std::string>{"None", "Group 1", "Group 2"}));
    EXPECT_EQ(model->index(0, 0).data(ArchiveObjectModel::ObjectIdRole).toUInt(), Archive::INVALID_OBJECT);

    const Archive::ObjectId ten = addGroup(QStringLiteral("Group 10"));
    renameGroup(smallProject().groupA, QStringLiteral("Group 2"));
    renameGroup(smallProject().groupB, QStringLiteral("Group 1"));
    // Source rows keep their places; the proxy sorts.
    EXPECT_EQ(texts(*model), (std::vector<std::string>{"None", "Group 2", "Group 1", "Group 10"}));
    // Natural order compares the digits as a number; a plain text sort would put "Group 10"
    // between "Group 1" and "Group 2".
    EXPECT_EQ(texts(*proxy), (std::vector<std::string>{"None", "Group 1", "Group 2", "Group 10"}));

    commitEdit([&] { Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, ten)); });
    EXPECT_EQ(texts(*proxy), (std::vector<std::string>{"None", "Group 1", "Group 2"}));

    // Two groups of one commit are appended in ascending id order.
    commitEdit([&] {
        // "b" is added first and so gets the lower id. The names run against the ids on purpose,
        // so a source model that sorted by name would fail here.
        for (const char *name : {"b", "a"}) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            auto group = std::make_shared<Group>();
            group->name = QString::fromLatin1(name);
            Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(group));
        }
    });
    EXPECT_EQ(texts(*model), (std::vector<std::string>{"None", "Group 2", "Group 1", "b", "a"}));

    model->clear();
    // clear() removes the "None" row as well; it comes back only with a reload().
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(proxy->rowCount(), 0);
}

TEST_F(GroupModelsTest, AProjectWithoutGroupsListsOnlyNone)
{
    commitEdit([&] {
        for (const Archive::ObjectId id : {smallProject().groupA, smallProject().groupB})
            Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, id));
    });
    model->reload();
    EXPECT_EQ(texts(*proxy), std::vector<std::string>{"None"});
}

} // namespace group_models_test
