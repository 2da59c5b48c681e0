#pragma once
// The item data roles of the fixture library's models, read by the views and delegates of the
// interface. The values are the registered metatypes "FixturePack::Id", "FixTemplateKey" and
// "FixtureClass"; the models register them (with "FixturePackIdVec") when they are made, so
// that their values and the pack headers' signal also travel through queued connections.

#include <Qt>

enum FixtureLibraryRole : int {
    PackHeaderIdRole = Qt::UserRole, // the pack id of a pack header row
    FixTemplateKeyRole = Qt::UserRole + 1,
    FixtureClassRole = Qt::UserRole + 2,
    FixturePackIdRole = Qt::UserRole + 3,
};

// Registers the metatypes of the roles and of FixturePackIdVec under their names. Idempotent.
void registerFixtureLibraryMetaTypes();
