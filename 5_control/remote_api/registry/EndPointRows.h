#pragma once
// The endpoint tables as rows of constants, one row per endpoint, and the functions that turn the
// rows of each endpoint root into descriptors. A range is kept as its table writes it: a bound
// written without a decimal point stays an int, one written with a decimal point a double, so
// {0, 100} and {0.0, 0.8} differ in the descriptors as they do in the tables.
//
// Built once, when the descriptor table is first reached.

#include "remote_api/registry/Enumerations.h"
#include "remote_api/registry/RegistryTables.h"

#include <QVariant>

#include <cstddef>

namespace RemoteApi {

using OwnGetter = TransactionResult (*)(const QVariant &key, EndPointId id);
using OwnSetter = TransactionResult (*)(const QVariant &key, EndPointId id, const QVariant &value);

// One bound of a range: the type of the literal decides whether it is an int or a double.
struct RangeBound
{
    constexpr RangeBound(int whole) : decimal(false), value(whole) { }
    constexpr RangeBound(double number) : decimal(true), value(number) { }

    QVariant toVariant() const { return decimal ? QVariant(value) : QVariant(int(value)); }

    bool decimal;
    double value;
};

struct EndPointRange
{
    constexpr EndPointRange() : valid(false), min(0), max(0) { }
    constexpr EndPointRange(RangeBound min_, RangeBound max_) : valid(true), min(min_), max(max_) { }

    bool valid;
    RangeBound min;
    RangeBound max;
};

namespace Rows {
constexpr Access RW = AccessCode::ReadWrite;
constexpr Access RO = AccessCode::ReadOnly;
constexpr Access WO = AccessCode::WriteOnly;
// A details text equal to the summary.
constexpr const char *Same = nullptr;
} // namespace Rows

template<typename E> constexpr EnumKind kindOf()
{
    return EnumKindOf<E>::value;
}

struct EndPointRow
{
    EndPointId id;
    const char *title; // UTF-8, as are the help texts
    ValueType type;
    Access access;
    EndPointRange range;
    qint32 precision;
    const char *summary;
    const char *details; // Rows::Same: the summary
    EnumKind enumKind = NoEnum;
    OwnGetter getter = nullptr;
    OwnSetter setter = nullptr;
    qint32 maxSize = 0; // ByteArray only; 0 gives ByteArrayMaxSize
};

// Files a descriptor for each row under its id; an id already present keeps its first descriptor.
void addEndPointRows(EndPointDescriptorTable &table, const EndPointRow *rows, std::size_t count);
template<std::size_t N> void addEndPointRows(EndPointDescriptorTable &table, const EndPointRow (&rows)[N])
{
    addEndPointRows(table, rows, N);
}
EndPointDescriptor descriptorOf(const EndPointRow &row);

// The endpoints of each root.
void addDevicePresetEndPoints(EndPointDescriptorTable &table); // devices, groups, presets, project
void addInputEndPoints(EndPointDescriptorTable &table);
void addOutputColourEndPoints(EndPointDescriptorTable &table); // output/global-colour, output/spectrel
void addOutputNetworkEndPoints(EndPointDescriptorTable &table); // bit depth, loops, failover, remapping, genlock
void addCameraEndPoints(EndPointDescriptorTable &table); // hidden markers, StarTracker, quent
void addOverrideEndPoints(EndPointDescriptorTable &table);
void addProcessingEndPoints(EndPointDescriptorTable &table);
void addSystemEndPoints(EndPointDescriptorTable &table);

} // namespace RemoteApi
