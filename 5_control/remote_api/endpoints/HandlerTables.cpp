/*
 * Resolves endpoint paths to ids through the registry's path table and builds two fixed two-way
 * tables from them: one pairs failover endpoints with the values 0 to 3, the other pairs
 * star-tracker endpoints with hidden-markers ones. Each table is a function-local static filled by
 * a lambda on the first call, and a path the registry lacks makes that build throw. The lookups
 * for modes and aliases search one side of a table and answer an empty optional when the key is
 * not there.
 */
#include "remote_api/endpoints/HandlerTables.h"

#include "remote_api/registry/RegistryTables.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace RemoteApi {
namespace {

// Serves either side of a bimap. The decayed type lets the optional hold a copy of the partner
// value, so callers keep no reference into the table.
template<class Side, class Key> auto findIn(const Side &side, const Key &key)
{
    using Value = std::decay_t<decltype(side.begin()->second)>;
    const auto found = side.find(key);
    return found == side.end() ? std::optional<Value>() : std::optional<Value>(found->second);
}

// For paths written in this code, where a missing one is a programming error: the exception leaves
// the table unbuilt, and the next call tries again.
EndPointId idOf(const QString &path)
{
    const std::optional<EndPointId> id = endPointIdOfPath(path);
    if (!id)
        throw std::logic_error("no endpoint of path " + path.toStdString());
    return *id;
}

} // namespace

std::optional<EndPointId> endPointIdOfPath(const QString &path)
{
    const EndPointPathTable &paths = endPointPaths();
    // The binary search needs the path table sorted by QString's own ordering. It stops at the
    // first path not less than the text, which may be a different one, hence the equality test
    // that follows.
    const auto found = std::lower_bound(paths.begin(), paths.end(), path,
                                        [](const auto &entry, const QString &text) { return entry.first < text; });
    if (found == paths.end() || found->first != path)
        return std::nullopt;
    return found->second;
}

const FailoverModeIndices &failoverModeIndices()
{
    static const FailoverModeIndices table = [] {
        const QString modes = QStringLiteral("output/network/failover/settings/modes/");
        const char *const names[] = {"on-partner-fail", "on-partner-video-fail", "on-button-press", "prefer-primary"};
        FailoverModeIndices built;
        // The position in the name list is the stored value, so "on-button-press" becomes 2;
        // reordering the names would change what each endpoint switches.
        for (quint8 mode = 0; mode < 4; ++mode)
            built.insert(FailoverModeIndices::value_type(idOf(modes + QLatin1String(names[mode])), mode));
        return built;
    }();
    return table;
}

const StarTrackerAliases &starTrackerAliases()
{
    static const StarTrackerAliases table = [] {
        const QString older = QStringLiteral("output/network/startracker/");
        const QString markers = QStringLiteral("output/network/hidden-markers/");
        StarTrackerAliases built;
        // A bimap insert drops a pair when either side is already present, so each id may appear
        // once per side.
        const auto pair = [&](const QString &from, const QString &to) {
            built.insert(StarTrackerAliases::value_type(idOf(older + from), idOf(markers + to)));
        };
        for (const char *name : {"background-gain", "blackout-affects-markers", "enabled", "frames-enabled-on"})
            pair(QLatin1String(name), QLatin1String(name));
        for (const char *colour : {"red", "green", "blue"}) {
            const QString prefix = QLatin1String(colour) + QLatin1Char('/');
            for (const char *name : {"enabled", "distance-to-tracker", "marker-size-scaler", "marker-gain"})
                pair(prefix + QLatin1String(name), QStringLiteral("startracker/") + prefix + QLatin1String(name));
            // The seed is the one field whose last name differs: "red/star-map-seed" pairs with
            // "startracker/red/marker-seed". With it each colour has five pairs, and 4 + 3 * 5
            // gives 19.
            pair(prefix + QStringLiteral("star-map-seed"),
                 QStringLiteral("startracker/") + prefix + QStringLiteral("marker-seed"));
        }
        return built;
    }();
    return table;
}

std::optional<quint8> failoverModeOfEndPoint(EndPointId id)
{
    return findIn(failoverModeIndices().left, id);
}

std::optional<EndPointId> endPointOfFailoverMode(quint8 mode)
{
    return findIn(failoverModeIndices().right, mode);
}

std::optional<EndPointId> hiddenMarkersAliasOf(EndPointId starTrackerId)
{
    return findIn(starTrackerAliases().left, starTrackerId);
}

std::optional<EndPointId> starTrackerAliasOf(EndPointId hiddenMarkersId)
{
    return findIn(starTrackerAliases().right, hiddenMarkersId);
}

} // namespace RemoteApi
