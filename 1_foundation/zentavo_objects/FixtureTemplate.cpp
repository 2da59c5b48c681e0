/*
 * Moves a panel type in and out of the project stream and answers questions about its pitch, pixel
 * origin, sub-device groups and ports. Reading walks the stream in field order, takes or
 * substitutes each group of fields by the stream's version, and ends by recomputing the pixel
 * origin from the counts and size just filled in. Writing produces the newest layout alone, so its
 * order has to mirror the path that reading takes for the highest versions. The two free functions
 * at the end work on a plain rectangle and use no template.
 */
#include "zentavo_objects/FixtureTemplate.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stream versions at which the layout changed; each names the first version with the change.
constexpr uint16_t FirstVersionWithCapabilities = 2;
constexpr uint16_t FirstVersionKeepingVisibleDiagnostics = 10;
constexpr uint16_t FirstVersionWithFrameDelay = 19;
constexpr uint16_t FirstVersionWithTestPatterns = 20;
constexpr uint16_t FirstVersionWithBankNames = 22;
constexpr uint16_t FirstVersionWithClass = 30; // a set of sub-devices; 31 adds the port fields
constexpr uint16_t FirstVersionWithSubDeviceGroups = 35;
constexpr uint16_t FirstVersionWithPhysicalSize = 36;
constexpr uint16_t FirstVersionWithPortLimits = 37;
constexpr uint16_t FirstVersionWithBankTypes = 52;
constexpr uint16_t FirstVersionWithLdmCounts = 53;
constexpr uint16_t FirstVersionWithPenalties = 62;
constexpr uint16_t FirstVersionWithoutPitch = 120;
constexpr uint16_t FirstVersionWithLinks = 160;
constexpr uint16_t FirstVersionWithShape = 200;
constexpr uint16_t FirstVersionWithRecords = 201; // keyed sub-devices and calibration entries
constexpr uint16_t FirstVersionWithMaxFrameRate = 303;
constexpr uint16_t FirstVersionWithOperatingModes = 385;
constexpr uint16_t FirstVersionWithFanSettings = 387;
// Versions 407 to 419 and from 438 on hold the chip-on-board flag; 420 to 437 do not.
constexpr uint16_t FirstVersionWithCobAssembly = 407;
constexpr uint16_t LastVersionOfFirstCobAssembly = 419;
constexpr uint16_t FirstVersionWithCobAssemblyAgain = 438;
constexpr uint16_t FirstVersionWithLedType = 500;

// The parameter whose visible flag streams before version 10 set wrongly.
constexpr quint16 DiagnosticsParameterId = 400;

using Archive::minimumBytes;
using Archive::TypeBlock;

// The fewest bytes one entry of each counted block takes: a key written inline (uint16
// manufacturer, uint8 family and product), with a group, or as a block with a group; the oldest
// parameter record (id, size, access, name, type, unit); a numbered name; a bank's type; and the
// record blocks.
constexpr uint64_t SubDeviceSetEntryBytes = minimumBytes<quint16, quint8, quint8>();
constexpr uint64_t OldSubDeviceEntryBytes = minimumBytes<quint16, quint8, quint8, quint32>();
constexpr uint64_t SubDeviceEntryBytes = minimumBytes<TypeBlock, quint16, quint8, quint8, quint32>();
constexpr uint64_t ParameterEntryBytes = minimumBytes<TypeBlock, quint16, quint8, quint8, QString, quint8, quint8>();
constexpr uint64_t NumberedNameEntryBytes = minimumBytes<quint8, QString>();
constexpr uint64_t BankTypeEntryBytes = minimumBytes<quint8, quint8>();
constexpr uint64_t ColCalEntryBytes = minimumBytes<TypeBlock, quint32, QString, quint32, quint32>();
constexpr uint64_t OperatingModeEntryBytes = minimumBytes<TypeBlock, quint8, QString>();
constexpr uint64_t FanSettingEntryBytes = minimumBytes<TypeBlock, quint8, QString>();

// Reads a counted vector of value records, each appended as `fresh` and then filled from its
// block.
template<class T> void readRecordVector(InStream &in, std::vector<T> &entries, const T &fresh, uint64_t minimumBytes)
{
    // Without this, a second read into the same object would append to the old entries.
    entries.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, minimumBytes, [&] {
        // The entry is filled in place at the back of the vector, so one whose block throws stays
        // there half filled.
        entries.push_back(fresh);
        readValueBlock(in, entries.back());
    });
}

// Counterpart of readRecordVector; both must keep the same type code and one value block per
// entry.
template<class T> void writeRecordVector(OutStream &out, const std::vector<T> &entries)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, entries,
                               [&](const T &entry) { writeValueBlock(out, entry); });
}

// A map of uint8 numbers to names (test patterns, and the bank names of old streams); a repeated
// number takes the last name.
void readNumberedNames(InStream &in, std::map<quint8, QString> &names)
{
    names.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, NumberedNameEntryBytes, [&] {
        quint8 number = 0;
        QString name;
        in >> number >> name;
        names[number] = name;
    });
}

// Reads the bare form of a key, three numbers with no block around them. The template's own key
// has this form in every version, sub-device keys only up to version 200.
FixTemplateKey readInlineKey(InStream &in)
{
    FixTemplateKey key;
    in >> key.manufacturerId >> key.familyId >> key.productId;
    return key;
}

// A pixel count times a pitch, truncated toward zero to a 32-bit integer as old streams stored
// it; saturated instead of undefined for values a 32-bit integer cannot hold.
double truncatedProduct(quint32 pixels, double pitch)
{
    // For example, 128 pixels at a pitch of 3.9 make 499.2, which becomes 499.
    const double product = std::trunc(double(pixels) * pitch);
    // NaN compares false with both limits, so clamp would hand it through; it has to be caught
    // first. An infinite product needs no such test, as clamp turns it into a limit.
    if (std::isnan(product))
        return 0.0;
    return std::clamp(product, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max()));
}

} // namespace

// Fields carry no tags, so each must be consumed exactly where its version put it. The nested
// version tests rely on the thresholds rising inwards: a stream that has the inner fields also has
// the outer ones. Fields skipped for an old version mostly keep what the object held before the
// call, so defaults apply only to a fresh object.
void FixtureTemplate::read(InStream &in)
{
    const uint16_t v = in.version();
    readBaseBlock(in);
    key = readInlineKey(in);
    in >> name >> shortName;
    if (v >= FirstVersionWithMaxFrameRate)
        in >> maxFrameRate;

    // Below version 30 the class, the port fields and the sub-devices are all left untouched.
    if (v >= FirstVersionWithClass) {
        fixtureClass = readEnum8<FixtureClass>(in);
        subDevices.clear();
        const auto readSubDeviceSet = [&] {
            // A set holds keys without groups, so these sub-devices land in group 0, which is not
            // the same as NoGroup (-1).
            Archive::readCountedBlock(in, Archive::TypeCode::Set, SubDeviceSetEntryBytes,
                                      [&] { subDevices[readInlineKey(in)] = 0; });
        };
        // Version 30 alone has the class but no port fields. Auto-detection is switched on here
        // although the member default is off, and a port count of 0 makes portOfSubDeviceAddress
        // return 0xFFFFFFFF.
        if (v == FirstVersionWithClass) {
            autoDetect = true;
            portCount = 0;
            maxDevicesPerPort = 0xFFFF;
            maxPixelsPerPort = 0xFFFFFFFF;
            readSubDeviceSet();
        } else {
            in >> autoDetect >> portCount;
            if (v >= FirstVersionWithPortLimits) {
                in >> maxDevicesPerPort >> maxPixelsPerPort;
            } else {
                // Versions 31 to 36 have a port count but no limits. The largest values are set
                // explicitly so that a reused object does not keep its old limits.
                maxDevicesPerPort = 0xFFFF;
                maxPixelsPerPort = 0xFFFFFFFF;
            }
            // Three layouts follow: a set of keys for versions 31 to 34, a map of bare keys to
            // groups for 35 to 200, and a map of key blocks to groups from 201 on. In each, a
            // repeated key collapses into one entry, and in the maps its last group wins.
            if (v < FirstVersionWithSubDeviceGroups) {
                readSubDeviceSet();
            } else if (v < FirstVersionWithRecords) {
                Archive::readCountedBlock(in, Archive::TypeCode::Map, OldSubDeviceEntryBytes, [&] {
                    const FixTemplateKey subDevice = readInlineKey(in);
                    quint32 group = 0;
                    in >> group;
                    // The group travels unsigned, so a stored 0xFFFFFFFF comes back as -1, which
                    // is NoGroup.
                    subDevices[subDevice] = qint32(group);
                });
            } else {
                Archive::readCountedBlock(in, Archive::TypeCode::Map, SubDeviceEntryBytes, [&] {
                    FixTemplateKey subDevice;
                    readValueBlock(in, subDevice);
                    quint32 group = 0;
                    in >> group;
                    subDevices[subDevice] = qint32(group);
                });
            }
        }
    }

    in >> horizontalPixels >> verticalPixels;
    // Up to version 35 the stream holds a pitch for each axis and no size. The size is rebuilt
    // from the pixel counts, which must therefore be read first; a count of 0 with a finite pitch
    // gives a size of 0.
    if (v < FirstVersionWithPhysicalSize) {
        double horizontalPitchMm = 0.0;
        double verticalPitchMm = 0.0;
        in >> horizontalPitchMm >> verticalPitchMm;
        physicalSize = QSizeF(truncatedProduct(horizontalPixels, horizontalPitchMm),
                              truncatedProduct(verticalPixels, verticalPitchMm));
    } else {
        // Versions 36 to 119 still hold one pitch in front of the size. It is read only to move
        // past it, or the size would be taken from the wrong place.
        if (v < FirstVersionWithoutPitch) {
            double unusedPitch = 0.0;
            in >> unusedPitch;
        }
        in >> physicalSize;
    }

    if (v >= FirstVersionWithLdmCounts) {
        in >> horizontalLdms >> verticalLdms;
        if (v >= FirstVersionWithShape) {
            shape = readEnum8<FixtureShape>(in);
            shapeOrientation = readEnum8<ShapeOrientation>(in);
            in >> shapeRadius;
        }
    }
    in >> luminance;
    if (v >= FirstVersionWithFrameDelay) {
        in >> frameDelay;
        if (v >= FirstVersionWithPenalties) {
            in >> loadPenalty >> rotationPenalty;
            if (v >= FirstVersionWithLinks) {
                topologyLinks.linkIn = readEnum8<LinkAlignment>(in);
                topologyLinks.linkOut = readEnum8<LinkAlignment>(in);
            }
        }
    }
    if (v >= FirstVersionWithCapabilities)
        in >> capabilities;

    parameters.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::List, ParameterEntryBytes, [&] {
        Parameter parameter;
        readValueBlock(in, parameter);
        // Only the id part of the PID is compared. The flag is corrected on the local record,
        // before it goes into the list.
        if (v < FirstVersionKeepingVisibleDiagnostics && parameter.pid.id == DiagnosticsParameterId)
            parameter.setFlag(Parameter::Visible, false);
        parameters.add(parameter, false);
    });
    // findParameter answers from the index, so this comes after the last parameter is in.
    parameters.rebuildIndex();

    if (v >= FirstVersionWithTestPatterns)
        readNumberedNames(in, testPatterns);

    // From version 201 on the banks are complete records. Versions 22 to 200 spread them over two
    // maps that are joined below.
    if (v >= FirstVersionWithRecords) {
        readRecordVector(in, colourCalibrations, ColCalEntry(), ColCalEntryBytes);
    } else if (v >= FirstVersionWithBankNames) {
        std::map<quint8, QString> bankNames;
        // The names are read even for versions 22 to 51, where they are then dropped, because the
        // fields after them can be reached no other way.
        readNumberedNames(in, bankNames);
        // Streams before version 52 name their banks but give them no type; no entries are made
        // from them.
        if (v >= FirstVersionWithBankTypes) {
            std::map<quint8, quint8> bankTypes;
            Archive::readCountedBlock(in, Archive::TypeCode::Map, BankTypeEntryBytes, [&] {
                quint8 bank = 0;
                quint8 type = 0;
                in >> bank >> type;
                bankTypes[bank] = type;
            });
            colourCalibrations.clear();
            // The types decide which banks exist; names are only looked up. With names for banks 1
            // and 3 and types for banks 1 and 2, the result is bank 1 with its name and bank 2 as
            // "Unnamed bank", while bank 3 is dropped. The map yields the banks in rising order.
            for (const auto &[bank, type] : bankTypes) {
                ColCalEntry entry;
                entry.id = bank;
                const auto named = bankNames.find(bank);
                entry.name = named != bankNames.end() ? named->second : QStringLiteral("Unnamed bank");
                // The number is cast without a range check, so the entry can hold a value that no
                // enumerator names.
                entry.type = CalibrationType(type);
                colourCalibrations.push_back(entry);
            }
        }
    }

    if (v >= FirstVersionWithOperatingModes) {
        readRecordVector(in, operatingModes, OperatingModeEntry(), OperatingModeEntryBytes);
        if (v >= FirstVersionWithFanSettings)
            readRecordVector(in, fanControlSettings, FanControlSettingEntry(), FanSettingEntryBytes);
    }

    // The LED type test sits inside because every version from 500 on also passes the second half
    // of this condition.
    if ((v >= FirstVersionWithCobAssembly && v <= LastVersionOfFirstCobAssembly) ||
        v >= FirstVersionWithCobAssemblyAgain) {
        in >> cobAssembly;
        if (v >= FirstVersionWithLedType)
            ledType = readEnum8<LedType>(in);
    }
    // The origin is not in the stream. It depends on the pixel counts and the size, so it is
    // computed once both are known.
    updatePixelOrigin();
}

// There are no version tests here: a field added to this sequence needs a new version constant and
// a matching conditional read at the same position. pixelOrigin is left out because reading
// derives it.
void FixtureTemplate::write(OutStream &out) const
{
    out << key.manufacturerId << key.familyId << key.productId << name << shortName << maxFrameRate;
    writeEnum8(out, fixtureClass);
    out << autoDetect << portCount << maxDevicesPerPort << maxPixelsPerPort;

    Archive::writeCountedBlock(out, Archive::TypeCode::Map, subDevices, [&](const auto &entry) {
        writeValueBlock(out, entry.first);
        // NoGroup (-1) goes out as 0xFFFFFFFF, which read turns back into -1.
        out << quint32(entry.second);
    });

    out << horizontalPixels << verticalPixels << physicalSize << horizontalLdms << verticalLdms;
    writeEnum8(out, shape);
    writeEnum8(out, shapeOrientation);
    out << shapeRadius << luminance << frameDelay << loadPenalty << rotationPenalty;
    writeEnum8(out, topologyLinks.linkIn);
    writeEnum8(out, topologyLinks.linkOut);
    out << capabilities;

    Archive::writeCountedBlock(out, Archive::TypeCode::List, parameters,
                               [&](const Parameter &parameter) { writeValueBlock(out, parameter); });
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, testPatterns,
                               [&](const auto &entry) { out << entry.first << entry.second; });

    writeRecordVector(out, colourCalibrations);
    writeRecordVector(out, operatingModes);
    writeRecordVector(out, fanControlSettings);
    out << cobAssembly;
    writeEnum8(out, ledType);
}

std::unique_ptr<Archive::ObjectBase> FixtureTemplate::clone() const
{
    return copyWithoutId(*this);
}

double FixtureTemplate::horizontalPitch() const
{
    return horizontalPixels == 0 ? 0.0 : physicalSize.width() / horizontalPixels;
}

double FixtureTemplate::verticalPitch() const
{
    return verticalPixels == 0 ? 0.0 : physicalSize.height() / verticalPixels;
}

void FixtureTemplate::setDimensions(quint32 horizontal, quint32 vertical, double width, double height)
{
    horizontalPixels = horizontal;
    verticalPixels = vertical;
    physicalSize = QSizeF(width, height);
    // Must follow the assignments, as it works from the members and not from the arguments.
    updatePixelOrigin();
}

void FixtureTemplate::setLdmCounts(quint16 horizontal, quint16 vertical)
{
    horizontalLdms = horizontal;
    verticalLdms = vertical;
}

void FixtureTemplate::updatePixelOrigin()
{
    // Both counts are tested because each is a divisor. With 100 pixels over a width of 500 the
    // pitch is 5 and the origin's x is -2.5.
    if (horizontalPixels != 0 && verticalPixels != 0)
        pixelOrigin =
            QPointF(-(physicalSize.width() / horizontalPixels) * 0.5, -(physicalSize.height() / verticalPixels) * 0.5);
    else
        pixelOrigin = QPointF(-0.5, -0.5);
}

qint32 FixtureTemplate::subDeviceGroup(const FixTemplateKey &subDevice) const
{
    // find is used because operator[] would add the key. NoGroup is also the answer for a
    // sub-device stored with that group, so only isSubDevice tells the two cases apart.
    const auto found = subDevices.find(subDevice);
    return found == subDevices.end() ? NoGroup : found->second;
}

quint32 FixtureTemplate::portOfSubDeviceAddress(quint8 address) const
{
    // A port count of 0, or one above 256 that makes 256 / portCount zero, would lead to a
    // division by zero. Address 0 would wrap to a huge number in the subtraction.
    if (portCount == 0 || portCount > 256 || address == 0)
        return 0xFFFFFFFF;
    // With 4 ports each covers 64 addresses: 1 to 64 give port 0, 65 gives 64 / 64 = 1, and 255
    // gives 254 / 64 = 3.
    return quint32(address - 1) / (256u / portCount);
}

QPointF alignedPoint(qint32 linkPoint, const QRectF &rect, qint32 shape, qint32 orientation)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // The edge cases return before shape and orientation are looked at. For a rect at (10, 20) of
    // 100 by 50, Top gives (60, 20) and Right gives (110, 45). Centre, Invalid and unknown numbers
    // go on to the code below.
    switch (LinkAlignment(linkPoint)) {
    case LinkAlignment::Top:
        return QPointF(x + 0.5 * w, y);
    case LinkAlignment::Bottom:
        return QPointF(x + 0.5 * w, y + h);
    case LinkAlignment::Left:
        return QPointF(x, y + 0.5 * h);
    case LinkAlignment::Right:
        return QPointF(x + w, y + 0.5 * h);
    default:
        break;
    }
    const double cx = x + 0.5 * w;
    const double cy = y + 0.5 * h;
    if (FixtureShape(shape) == FixtureShape::Triangle) {
        // The centroid of a right triangle lies a third of the way in from its right angle.
        switch (ShapeOrientation(orientation)) {
        case ShapeOrientation::TopLeft:
            return QPointF(4 * cx / 3, 4 * cy / 3);
        case ShapeOrientation::TopRight:
            return QPointF(2 * cx / 3, 4 * cy / 3);
        case ShapeOrientation::BottomLeft:
            return QPointF(4 * cx / 3, 2 * cy / 3);
        case ShapeOrientation::BottomRight:
            return QPointF(2 * cx / 3, 2 * cy / 3);
        default:
            break;
        }
    }
    // Also reached by triangles whose orientation is none of the four corners, such as Symmetric
    // or Left.
    return QPointF(cx, cy);
}

QPointF textLinePosition(quint8 line, const QRectF &rect)
{
    return QPointF(rect.x() + 0.75 * rect.width(), rect.y() + (20.0 * line + 10.0) * (rect.width() / 20.0));
}
