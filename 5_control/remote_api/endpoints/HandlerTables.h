#pragma once
// Constant two-way tables of the endpoint handlers, built on first use. A lookup with at() of an
// id outside a table raises std::out_of_range ("bimap<>: invalid key"); handlers use the lookups
// below instead, which answer none outside the table (a per-endpoint function then leaves its
// record unset, which the drivers report as code 11).
//
// Any thread once built.

#include "remote_api/registry/EndPointId.h"

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include <QString>

#include <optional>

namespace RemoteApi {

// The four failover mode endpoints (left) and the FailoverMode values 0 to 3 (right).
using FailoverModeIndices = boost::bimap<boost::bimaps::set_of<EndPointId>, boost::bimaps::set_of<quint8>>;
const FailoverModeIndices &failoverModeIndices();

// The 19 endpoints under "output/network/startracker/" (left) and their counterparts under
// "output/network/hidden-markers/" (right).
using StarTrackerAliases = boost::bimap<boost::bimaps::set_of<EndPointId>, boost::bimaps::set_of<EndPointId>>;
const StarTrackerAliases &starTrackerAliases();

// The flag index of a failover mode endpoint, and the endpoint of a flag index; none outside.
std::optional<quint8> failoverModeOfEndPoint(EndPointId id);
std::optional<EndPointId> endPointOfFailoverMode(quint8 mode);
// The hidden-markers twin of a star-tracker endpoint, and the star-tracker twin of a
// hidden-markers endpoint; none outside.
std::optional<EndPointId> hiddenMarkersAliasOf(EndPointId starTrackerId);
std::optional<EndPointId> starTrackerAliasOf(EndPointId hiddenMarkersId);

// The id of an endpoint path of the registry's path table; none for another text.
std::optional<EndPointId> endPointIdOfPath(const QString &path);

} // namespace RemoteApi
