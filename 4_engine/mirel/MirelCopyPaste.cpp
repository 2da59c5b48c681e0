// Which module a Mirel copy reads and which modules a paste writes, from the mode cache's selected
// modules.

#include "mirel/MirelInterface.h"
#include "mirel/MirelModeCache.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>
#include <iterator>

// Ids 520 to 545, both included, built on the first call and shared by later ones.
const std::set<quint16> &MirelInterface::copyParameterIds()
{
    static const std::set<quint16> ids = [] {
        std::set<quint16> all;
        for (quint16 id = 520; id <= 545; ++id)
            all.insert(id);
        return all;
    }();
    return ids;
}

// Succeeds only when exactly one module is selected over all fixtures; otherwise error is set and
// nothing is returned. On success error keeps its old content.
std::optional<MirelCopySource> MirelInterface::copyParameters(QString &error)
{
    const MirelModeCache::ModuleLists &selected = MirelModeCache::instance().selectedModules();
    const auto isSelection = [](const auto &entry) { return !entry.second.empty(); };
    const auto found = std::find_if(selected.begin(), selected.end(), isSelection);
    // Fixtures with an empty module list do not count, so fixture 3 with none and fixture 7 with
    // one copies from 7. The end test must come first, since the others dereference found.
    if (found == selected.end() || found->second.size() != 1 ||
        std::find_if(std::next(found), selected.end(), isSelection) != selected.end()) {
        error = tr("Can only copy MIREL settings from a single module");
        return std::nullopt;
    }
    const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, found->first).as<Fixture>();
    if (!fixture) {
        error = tr("Fixture missing");
        return std::nullopt;
    }
    MirelCopySource source;
    source.nodeAddress = fixture->nodeAddress;
    const quint16 instance = quint16(found->second.front().index);
    for (quint16 id : copyParameterIds())
        source.pids.insert(PID(id, instance));
    return source;
}

// A fixture that cannot be read is skipped without a report, so the result may be empty. An entry
// with no modules still yields its address with an empty list, and of two fixtures with one
// address the later wins.
MirelPasteTargets MirelInterface::pasteParameters()
{
    MirelPasteTargets targets;
    for (const auto &[fixtureId, modules] : MirelModeCache::instance().selectedModules()) {
        const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (!fixture)
            continue;
        std::vector<quint32> indexes;
        indexes.reserve(modules.size());
        for (const MirelModeCache::ModuleInfo &module : modules)
            indexes.push_back(quint32(module.index));
        targets[fixture->nodeAddress] = std::move(indexes);
    }
    return targets;
}
