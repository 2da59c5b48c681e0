#include "zentavo_objects/LegacyProjectProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>

namespace {

// The first stream versions that hold each group of fields.
constexpr uint16_t FirstVersionWithTestPattern = 252;
constexpr uint16_t FirstVersionWithProjectFlags = 181;
constexpr uint16_t FirstVersionWithPatternFields = 320;
constexpr uint16_t FirstVersionWithFirstColour = 384;
constexpr uint16_t FirstVersionWithLastFields = 402;
// From this version colours hold four components; before it three in the old forms below.
constexpr uint16_t FirstVersionWithFourComponents = 421;

constexpr Archive::ObjectId LegacyPropertiesId = 6;

// Three components, alpha full. The counted form of versions 404 to 420 always held three;
// components past them are read and dropped, missing ones stay 0.
QColor readOldColour(InStream &in)
{
    quint16 components[3] = {0, 0, 0};
    if (in.version() >= Archive::ObjectBase::NoBaseBlockVersion) {
        // A component is a uint16 (or a twelve-bit block) at the least.
        Archive::readCountedBlock(in, Archive::TypeCode::Array, Archive::minimumBytes<quint16>(), [&](uint32_t index) {
            const quint16 component = readColourComponent(in);
            if (index < 3)
                components[index] = component;
        });
    } else {
        in.beginType(ValueStreams::OldFixedArrayCode);
        for (quint16 &component : components)
            component = readColourComponent(in);
        in.endType(ValueStreams::OldFixedArrayCode);
    }
    return QColor::fromRgba64(components[0], components[1], components[2], 0xFFFF);
}

QColor readColour(InStream &in)
{
    return in.version() >= FirstVersionWithFourComponents ? readColour16(in) : readOldColour(in);
}

// Adds the object at the reference, or replaces the object there.
void storeAt(const Archive::ObjectRef &ref, std::unique_ptr<Archive::ObjectBase> object)
{
    const Archive::ConstObjectPtr existing = Archive::getPendingObject(ref);
    if (existing) {
        Archive::replaceObject(ref.arrayId, ref.objectId, existing.sequence(), Archive::ObjectPtr(std::move(object)));
        return;
    }
    Archive::ObjectId id = ref.objectId;
    Archive::addObject(ref.arrayId, id, Archive::ObjectPtr(std::move(object)));
}

} // namespace

void LegacyProjectProperties::read(InStream &in)
{
    const uint16_t version = in.version();
    readBaseBlock(in);
    if (version >= FirstVersionWithTestPattern)
        in >> testPattern;
    in >> droppedFlag >> projectByte;
    if (version < FirstVersionWithProjectFlags)
        return;
    in >> projectFlags;
    if (version < FirstVersionWithPatternFields)
        return;
    in >> projectLastByte >> patternByte >> patternFlag;
    if (version < FirstVersionWithFirstColour)
        return;
    colour1 = readColour(in);
    if (version < FirstVersionWithLastFields)
        return;
    colour2 = readColour(in);
    colour3 = readColour(in);
    quint8 value = 0;
    in >> value;
    patternValue = value;
}

void LegacyProjectProperties::write(OutStream &out) const
{
    out << testPattern << droppedFlag << projectByte << projectFlags << projectLastByte << patternByte << patternFlag;
    writeColour16(out, colour1);
    writeColour16(out, colour2);
    writeColour16(out, colour3);
    out << quint8(patternValue);
}

std::unique_ptr<Archive::ObjectBase> LegacyProjectProperties::clone() const
{
    return copyWithoutId(*this);
}

ProjectProperties LegacyProjectProperties::projectProperties() const
{
    ProjectProperties properties;
    properties.testPattern = testPattern;
    properties.freezeButtonBehaviour = ProjectProperties::FreezeButtonBehaviour(projectByte);
    properties.redundantNetworkLoops = projectFlags;
    // Seconds to tenths; a value past the 8 bits would wrap to a short fade, so it is held at
    // the longest one.
    properties.blackoutFadeTime = quint8(std::min(int(projectLastByte) * 10, 255));
    return properties;
}

TestPatternProperties LegacyProjectProperties::testPatternProperties() const
{
    TestPatternProperties properties;
    properties.testPattern = testPattern;
    properties.format = patternByte;
    properties.coloursRestricted = patternFlag;
    properties.customColour = colour1;
    properties.foregroundColour = colour2;
    properties.backgroundColour = colour3;
    properties.gradientOrientation = TestPatternProperties::orientationFromStored(patternValue);
    return properties;
}

bool migrateLegacyProjectProperties()
{
    const Archive::ConstObjectPtr object = Archive::getPendingObject(MISC_ARRAY_ID, LegacyPropertiesId);
    const LegacyProjectProperties *legacy = object.as<LegacyProjectProperties>();
    if (!legacy)
        return false;
    storeAt(projectPropertiesRef, std::make_unique<ProjectProperties>(legacy->projectProperties()));
    storeAt(testPatternPropertiesRef, std::make_unique<TestPatternProperties>(legacy->testPatternProperties()));
    Archive::removeObject(MISC_ARRAY_ID, object);
    return true;
}
