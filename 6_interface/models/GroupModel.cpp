/*
 * Feeds the base class the rows of the group choosers: reload hands over a complete new list, and
 * later array changes are passed on with the same naming function, so both paths give a group the
 * same text.
 */
#include "models/GroupModel.h"

#include "models/CommittedRows.h"

#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

GroupModel::GroupModel() : ArchiveObjectModel(nullptr) { }

GroupModel *GroupModel::instance()
{
    static GroupModel *const model = new GroupModel;
    return model;
}

void GroupModel::reload()
{
    std::vector<Row> rows;
    // Pushed before the groups, so "None" is row 0.
    rows.push_back(Row{Archive::INVALID_OBJECT, QCoreApplication::translate("GroupModel", "None"), {}});
    ItemModels::appendCommittedRows<Group>(rows, GROUP_ARRAY_ID,
                                           [](const Group &, Archive::ObjectId id) { return groupDisplayName(id); });
    reloadRows(std::move(rows));
}

void GroupModel::onGroupArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (signal.changes)
        handleArrayChange(*signal.changes, [](Archive::ObjectId id) { return groupDisplayName(id); });
}

void GroupModel::clear()
{
    clearRows();
}
