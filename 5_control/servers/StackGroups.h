#pragma once
// The remote-control endpoints of each stack group on one hardware model, and the lookup from a
// leaf path of a values tree back to the endpoint it sets.
//
// The table depends only on the platform definition's feature word and video input list; it is
// built from the registry's path table. Plain values: any thread once the registry tables exist.

#include "zentavo_objects/StackingTypes.h"

#include "remote_api/registry/EndPointId.h"

#include <QStringList>

#include <map>
#include <optional>
#include <unordered_set>

class PlatformDefinition;

namespace Stacking {

using GroupTable = std::map<StackGroup, std::unordered_set<RemoteApi::EndPointId>>;

// The feature bits that add groups or endpoints.
namespace GroupFeature {
constexpr quint64 ColourReplace = 0x20000;
constexpr quint64 ColourCorrect = 0x40000;
constexpr quint64 Curves = 0x80000;
constexpr quint64 Hdr = 0x8000000;
constexpr quint64 BlackoutFade = 0x20000000;
constexpr quint64 CustomTestPatterns = 0x400000000;
constexpr quint64 Camera = 0x10000000000;
} // namespace GroupFeature

// Empty without a platform definition.
GroupTable buildGroupEndpoints(const PlatformDefinition *platform);
// The table of a model with that feature word and those video input port types.
GroupTable groupEndpoints(quint64 features, const std::vector<quint32> &inputPortTypes);

// The first group, in ascending order, that holds the endpoint.
std::optional<StackGroup> groupOfEndpoint(const GroupTable &table, RemoteApi::EndPointId id);

// The endpoints a member accepts from its leader: those of its own table in the given groups
// that are not write-only in the installed registry (actions never travel). A leaf path matches an endpoint when
// it has as many components and each equals the endpoint's, a parameter component matching any.
class StackedPaths
{
public:
    StackedPaths() = default;
    StackedPaths(const GroupTable &table, const StackGroupSet &groups);

    std::optional<RemoteApi::EndPointId> endpointOf(const QStringList &leafPath) const;
    bool isEmpty() const { return m_patterns.empty(); }

private:
    // Registry path components, by their count.
    std::multimap<int, std::pair<QStringList, RemoteApi::EndPointId>> m_patterns;
};

} // namespace Stacking
