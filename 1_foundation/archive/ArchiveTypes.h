#pragma once
// Identities inside the object database.

#include <cstdint>
#include <map>
#include <set>

namespace Archive {

using DatabaseId = uint32_t; // 0 means the current database
using ArrayId = uint32_t;
using ObjectId = uint32_t;

constexpr DatabaseId CURRENT_DATABASE = 0;
constexpr uint32_t INVALID_ID = 0xFFFFFFFFu;
constexpr ObjectId INVALID_OBJECT = INVALID_ID;

// Which arrays a load read at which stream version.
using VersionsSeen = std::map<uint16_t, std::set<ArrayId>>;

} // namespace Archive
