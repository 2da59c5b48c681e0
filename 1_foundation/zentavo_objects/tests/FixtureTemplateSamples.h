/*
 * Builds two ready-filled objects on the heap and hands ownership of a new one to the caller on
 * every call, so a test may change or move its copy without disturbing another. The functions are
 * inline because they are defined in a header. The template and the state carry the same key,
 * 7.5.812. Tests compare against exact values set here, such as the key bytes, the position of the
 * second parameter and the number of gamuts, so a change here has to be followed there.
 */
#pragma once
// A fixture template and a template state with every field away from its default, each field with
// a value of its own, for the round trips of the object-model tests.

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"

#include <memory>

namespace object_test {

inline std::unique_ptr<FixtureTemplate> sampleFixtureTemplate()
{
    auto t = std::make_unique<FixtureTemplate>();
    t->author = QStringLiteral("Author <&>");
    t->tilewrightVersion = SoftwareVersion(2, 3, 4, 0x81);
    t->revision = 17;
    t->md5Sum = QStringLiteral("0123456789abcdef");
    t->timestamp = QStringLiteral("2024-01-02T03:04:05");
    t->note = QStringLiteral("note");
    t->name = QStringLiteral("Panel Ünit 5");
    t->shortName = QStringLiteral("PU5");
    t->fixtureClass = FixtureClass::RootNode;
    t->icType = LedDriverType::ICND2055;
    t->maxFrameRate = 239.76;
    t->key = FixTemplateKey(7, 5, 812);
    t->platformKey = PlatformKey{FpgaType::Pwm, CardType::Tarvo, PhysicalLayer::Lvcmos};
    t->releaseStatus = ReleaseStatus::Public;
    t->externalEeprom = true;
    t->autoDetect = true;
    t->portCount = 4;
    t->maxDevicesPerPort = 33;
    t->maxPixelsPerPort = 123456;
    t->subDevices = {{FixTemplateKey(1, 2, 0x100), 3}, {FixTemplateKey(9, 1, 0x42), FixtureTemplate::NoGroup}};
    // Also sets the pixel origin to minus half a pitch: 500 / 96 is about 5.208, so x becomes
    // about -2.604, and 250.5 / 48 is 5.21875, so y becomes about -2.609.
    t->setDimensions(96, 48, 500.0, 250.5);
    t->setLdmCounts(3, 2);
    t->shape = FixtureShape::Semicircle;
    t->shapeOrientation = ShapeOrientation::BottomLeft;
    t->shapeRadius = 12.25;
    t->luminance = 1800;
    t->frameDelay = 6;
    t->loadPenalty = 2.0;
    t->rotationPenalty = false;
    t->topologyLinks = TopologyLinks{LinkAlignment::Left, LinkAlignment::Bottom};
    t->capabilities = TemplateCapability::ColourCorrection | TemplateCapability::FramerateLock;
    Parameter signedParameter = Parameter::define(
        PID(0x1234, 2), 4, Parameter::Access::ReadWrite, Parameter::Type::SignedInt, Parameter::Unit::Degrees,
        Parameter::Visible | Parameter::Persistent, Parameter::Scope::Processor);
    // Minus ten as a 32-bit two's complement pattern, so a reader that narrows the value or drops
    // the sign bits changes it.
    signedParameter.defaultValue = 0xFFFFFFF6;
    // False appends at the end, which puts this one at index 0 and the next at index 1, where the
    // clone test looks for it.
    t->addParameter(signedParameter, false);
    t->addParameter(Parameter::define(PID(0x20, 0), 2, Parameter::Access::ReadOnly, Parameter::Type::UnsignedInt,
                                      Parameter::Unit::Percent, Parameter::Cacheable, Parameter::Scope::Calibration),
                    false);
    t->testPatterns = {{32, QStringLiteral("Ramp")}, {40, QStringLiteral("Grid")}};
    // Bank 5 stands before bank 2, so code that sorted the list by number would show up in a
    // comparison.
    t->colourCalibrations = {
        {5, QStringLiteral("Bank 5"), CalibrationType::CorvaneCalibration, Parameter::Scope::Processor, true},
        {2, QStringLiteral("Bank 2"), CalibrationType::Spectrel, Parameter::Scope::All, false}};
    OperatingModeEntry mode;
    mode.id = 3;
    mode.names.setName(0, QStringLiteral("Bright"));
    // Slot 1 stays empty between two filled ones, so names that move to another slot are noticed.
    mode.names.setName(2, QStringLiteral("Brt"));
    mode.description = QStringLiteral("A bright mode");
    t->operatingModes = {mode, OperatingModeEntry()};
    t->defaultCurrentGain = 12;
    t->gainControl = GainControl::Single;
    t->currentGainSettings = {{1, QStringLiteral("Low")}, {7, QStringLiteral("High")}};
    t->fanControlSettings = {{2, QStringLiteral("Quiet")}, {6, QStringLiteral("Max")}};
    t->cobAssembly = true;
    t->ledType = LedType::Rgbf;
    return t;
}

inline std::unique_ptr<FixtureTemplateState> sampleFixtureTemplateState()
{
    auto state = std::make_unique<FixtureTemplateState>(FixTemplateKey(7, 5, 812));
    Chromaticities gamut;
    gamut.setRed(QPointF(0.64, 0.33));
    gamut.setLuminance(800.0);
    state->gamuts.insert(gamut);
    // A default gamut is the second element; its red point differs from the one above, so the set
    // keeps both.
    state->gamuts.insert(Chromaticities());
    return state;
}

} // namespace object_test
