#pragma once
// The project's state of one panel type in use (array "fixture_template_state", one per template
// of the project): the distinct colour gamuts found for that panel type. The colour calibration
// service replaces the set as a whole; the colour processing reads it to find the gamut common to
// all panel types. Stream form: the key inline (uint16 manufacturer, uint8 family, uint8 product),
// then the gamut set block; no field depends on the stream version.
//
// A plain value owned by the project database, used under its rules.

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/FixTemplateKey.h"

#include "archive/ObjectBase.h"

#include <memory>

class FixtureTemplateState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 214; }

    FixtureTemplateState() = default;
    explicit FixtureTemplateState(const FixTemplateKey &templateKey) : key(templateKey) { }
    FixtureTemplateState(const FixtureTemplateState &) = default;
    FixtureTemplateState &operator=(const FixtureTemplateState &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    FixTemplateKey key;
    // Gamuts that are fuzzy-equal (GamutOrder) are one element.
    GamutSet gamuts;
};
