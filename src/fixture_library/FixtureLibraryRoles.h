#pragma once
// The item data roles of the fixture library's models, read by the views and delegates of the
// interface. The values are the registered metatypes "FixturePack::Id", "FixTemplateKey" and
// "FixtureClass".

#include <Qt>

enum FixtureLibraryRole : int {
    PackHeaderIdRole = Qt::UserRole, // the pack id of a pack header row
    FixTemplateKeyRole = Qt::UserRole + 1,
    FixtureClassRole = Qt::UserRole + 2,
    FixturePackIdRole = Qt::UserRole + 3,
};
