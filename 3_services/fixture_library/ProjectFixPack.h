#pragma once
// The templates of the open project as one in-memory pack with a fixed identity, so the library
// treats them like any installed pack: they provide the panel types no installed pack provides.
// Never read from or written to disk; no folder, no files, no firmware parts. Its fixture list
// and its templates hold the same keys. The library's thread only.

#include "fixture_library/FixturePack.h"

#include "zentavo_objects/FixtureTemplate.h"

#include <map>

class ProjectFixPack : public FixturePack
{
public:
    // {50505050-4040-3030-2020-101010101010}, firmware version 0, issue 0.
    static FixturePack::Id projectPackId();

    ProjectFixPack();

    // Stores a complete copy of the template (replacing one of its key) and refreshes the key's
    // fixture-list entry from it; returns the stored copy.
    const FixtureTemplate &addTemplate(const FixtureTemplate &fixtureTemplate);
    void removeTemplate(const FixtureTemplate &fixtureTemplate);
    // Empties the fixture list, the manufacturer list and the templates; the identity stays.
    void clear();

    // A copy of the stored template of the key; false, leaving `result` as it was, without one.
    bool loadFixtureTemplate(const FixTemplateKey &key, FixtureTemplate &result, int context) override;

    const std::map<FixTemplateKey, FixtureTemplate> &templates() const { return m_templates; }

private:
    std::map<FixTemplateKey, FixtureTemplate> m_templates;
};
