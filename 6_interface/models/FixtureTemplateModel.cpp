/*
 * Lists the committed fixture templates by name and answers two roles beyond those of its base
 * class. The rows themselves are kept by ArchiveObjectModel: reload hands it a complete set, and
 * array changes go to it together with templateName, which supplies the name for an id.
 */
#include "models/FixtureTemplateModel.h"

#include "models/CommittedObjects.h"
#include "models/CommittedRows.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace ItemModels {

namespace {

QString templateName(Archive::ObjectId templateId)
{
    const Archive::ConstObjectPtr object = committedObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const auto *fixtureTemplate = object.as<FixtureTemplate>();
    // An id without a committed template gives an empty name.
    return fixtureTemplate ? fixtureTemplate->name : QString();
}

} // namespace

FixtureTemplateModel::FixtureTemplateModel(QObject *parent) : ArchiveObjectModel(parent) { }

void FixtureTemplateModel::reload()
{
    std::vector<Row> rows;
    appendCommittedRows<FixtureTemplate>(rows, FIXTURE_TEMPLATE_ARRAY_ID,
                                         [](const FixtureTemplate &t, Archive::ObjectId) { return t.name; });
    reloadRows(std::move(rows));
}

void FixtureTemplateModel::clear()
{
    clearRows();
}

void FixtureTemplateModel::onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // A signal without a change list leaves the rows alone.
    if (signal.changes)
        handleArrayChange(*signal.changes, &templateName);
}

QVariant FixtureTemplateModel::data(const QModelIndex &index, int role) const
{
    if (role != TemplateKeyRole && role != FixtureClassRole)
        return ArchiveObjectModel::data(index, role);
    // The row is checked here because row() is asked directly below, without the base class's
    // handling of the index.
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const Archive::ConstObjectPtr object = committedObject(FIXTURE_TEMPLATE_ARRAY_ID, row(index.row()).objectId);
    const auto *fixtureTemplate = object.as<FixtureTemplate>();
    // The row may still be listed when its template can no longer be found; both roles are then
    // without a value.
    if (!fixtureTemplate)
        return QVariant();
    if (role == TemplateKeyRole)
        return QVariant::fromValue(fixtureTemplate->key);
    return QVariant::fromValue(fixtureTemplate->fixtureClass);
}

} // namespace ItemModels
