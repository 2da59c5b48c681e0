#pragma once
// One panel type (a fixture product): its identity, names, class, geometry, port limits, the
// parameter definitions its receiver card offers, test patterns, colour calibration banks,
// operating modes, fan settings and a few flags. Templates are filled from the template files of
// fixture packs and copied into a project (array "fixture_template"), where fixtures, the canvas,
// the panel processor and the property models look them up by key.
//
// Project stream: the object writes only part of itself, in the newest layout, and reads every
// older layout back to version 0 (fields a stream lacks keep their defaults). The fields marked
// "template files only" are neither written nor read there; a template read from a project has
// their defaults. The stream reader checks no values; a short or mismatched stream throws and
// leaves the object partly filled.
//
// A plain value owned by a database or the fixture library, read and written under the owner's
// rules; it has no lock of its own.

#include "zentavo_objects/ColCalEntry.h"
#include "zentavo_objects/FanControlSettingEntry.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/LedDriverNames.h"
#include "zentavo_objects/ModuleNames.h"
#include "zentavo_objects/OperatingModeEntry.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ParameterList.h"
#include "zentavo_objects/PlatformKey.h"
#include "zentavo_objects/TopologyLinks.h"

#include "archive/ObjectBase.h"

#include "vortan_core/SoftwareVersion.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

// The bits of FixtureTemplate::capabilities, one per capability name of template files.
namespace TemplateCapability {
constexpr quint32 VariableBitsPerColour = 1;
constexpr quint32 PixelLayouts = 2;
constexpr quint32 FramerateLock = 4;
// Gives the panel type the colour-correction and per-module parameter sets.
constexpr quint32 ColourCorrection = 8;
constexpr quint32 SubDisplaySupport = 32;
constexpr quint32 ColourData = 64;
} // namespace TemplateCapability

// How the current gain of a panel type's LEDs is controlled.
enum class GainControl : qint32 { Individual = 0, Single = 1, None = 2 };

class FixtureTemplate : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 101; }

    // The group a sub-device type hangs in when none was given.
    static constexpr qint32 NoGroup = -1;

    FixtureTemplate() = default;
    FixtureTemplate(const FixtureTemplate &) = default;
    FixtureTemplate &operator=(const FixtureTemplate &) = default;
    // The fixture library moves loaded templates into its cache.
    FixtureTemplate(FixtureTemplate &&) = default;
    FixtureTemplate &operator=(FixtureTemplate &&) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Width over horizontal pixels and height over vertical pixels; 0.0 for a pixel count of 0.
    double horizontalPitch() const;
    double verticalPitch() const;
    // Sets the pixel counts and the physical size and recomputes pixelOrigin.
    void setDimensions(quint32 horizontal, quint32 vertical, double width, double height);
    void setLdmCounts(quint16 horizontal, quint16 vertical);
    // Minus half a pixel pitch in each direction; (-0.5, -0.5) when a pixel count is 0.
    void updatePixelOrigin();

    // The definition the parameter index holds for the PID, or null: the device has no such
    // parameter.
    const Parameter *findParameter(const PID &pid) const { return parameters.find(pid); }
    void addParameter(const Parameter &parameter, bool atFront) { parameters.add(parameter, atFront); }

    // The group of a sub-device type, NoGroup when it is not one.
    qint32 subDeviceGroup(const FixTemplateKey &subDevice) const;
    bool isSubDevice(const FixTemplateKey &subDevice) const { return subDevices.count(subDevice) != 0; }
    void setSubDeviceGroup(const FixTemplateKey &subDevice, qint32 group) { subDevices[subDevice] = group; }
    // The 0-based port under which a sub-device with this address byte hangs:
    // (address - 1) / (256 / portCount) for a port count from 1 to 256 and a non-zero address,
    // else 0xFFFFFFFF.
    quint32 portOfSubDeviceAddress(quint8 address) const;

    void setTestPatternName(quint8 number, const QString &name) { testPatterns[number] = name; }
    void setCurrentGainSetting(quint8 registerValue, const QString &text) { currentGainSettings[registerValue] = text; }

    bool hasCapability(quint32 bit) const { return (capabilities & bit) != 0; }

    QString author; // template files only
    SoftwareVersion tilewrightVersion; // template files only: the tool that wrote the file
    quint16 revision = 0xFFFF; // template files only
    QString md5Sum; // template files only
    QString timestamp; // template files only
    QString note; // template files only
    QString name;
    QString shortName;
    FixtureClass fixtureClass = FixtureClass::Fixture;
    LedDriverType icType = LedDriverType::Invalid; // template files only; Invalid: not known
    double maxFrameRate = 0.0;
    FixTemplateKey key;
    PlatformKey platformKey; // template files only
    ReleaseStatus releaseStatus = ReleaseStatus::Invalid; // template files only
    bool externalEeprom = false; // template files only
    bool autoDetect = false; // root nodes
    quint16 portCount = 0; // root nodes
    quint16 maxDevicesPerPort = 0xFFFF;
    quint32 maxPixelsPerPort = 0xFFFFFFFF;
    // Root nodes: the device types that may hang under it, each with its group number.
    std::map<FixTemplateKey, qint32> subDevices;
    quint32 horizontalPixels = 0;
    quint32 verticalPixels = 0;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    QPointF pixelOrigin; // derived, see updatePixelOrigin
    quint16 horizontalLdms = 1; // LED driver modules across
    quint16 verticalLdms = 1; // and down
    FixtureShape shape = FixtureShape::Rectangle;
    ShapeOrientation shapeOrientation = ShapeOrientation::Symmetric;
    double shapeRadius = 0.0; // of the shapes that have one (shapeHasRadius)
    quint32 luminance = 0; // 0xFFFFFFFF: not given
    quint8 frameDelay = 0;
    double loadPenalty = 1.0;
    bool rotationPenalty = true;
    TopologyLinks topologyLinks;
    quint32 capabilities = 0; // TemplateCapability bits
    ParameterList parameters;
    std::map<quint8, QString> testPatterns; // pattern number to name
    std::vector<ColCalEntry> colourCalibrations;
    std::vector<OperatingModeEntry> operatingModes;
    quint8 defaultCurrentGain = 0; // template files only
    GainControl gainControl = GainControl::None; // template files only
    std::map<quint8, QString> currentGainSettings; // template files only: register value to text
    std::vector<FanControlSettingEntry> fanControlSettings;
    bool cobAssembly = false; // chip-on-board assembly
    LedType ledType = LedType::Rgb;
};

// The point of a link on a panel outline within rect: the middle of the top, bottom, left or
// right edge, else the centre, which for a triangle is moved by its orientation (1 to 4).
QPointF alignedPoint(qint32 linkPoint, const QRectF &rect, qint32 shape, qint32 orientation);
// The anchor of text line `line` in a panel drawn in rect; the step between lines follows the
// width.
QPointF textLinePosition(quint8 line, const QRectF &rect);
