#pragma once
// A whole panel type as a template file (one ".ldd" file per type in a pack, document element
// "Fixture", stream version 60). Reading fills a FixtureTemplate through the element streamers,
// checks what the format requires, upgrades older documents (a key from the document element's
// attributes before version 2, the default operating mode appended up to version 50, the class's
// chip-on-board flag of version 57) and completes the template with the parameters and test
// patterns every template of its kind has. Every failure is raised on the reader with a text
// translated in the context "FixtureTemplateStreamer" (the last one raised is reported).
//
// The scope filter travels to the parameter and colour calibration streamers: entries of another
// scope are dropped without an error.
//
// Writing produces the canonical element order, in the forms the reader takes back: the built-in
// test patterns, which a file may not define, are left out (completion adds them again), every
// class gets its operating modes, a sub-device without a group is written without one, the load
// penalty exactly. What only some classes hold (platform, canvas links, physical properties,
// colour calibrations) follows the class.
//
// One streamer per file; it and the template it fills belong to one thread.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/FixtureTemplate.h"

#include <QCoreApplication>

class FixtureTemplateStreamer : public ZentavoXmlStreamer<FixtureTemplate>
{
    Q_DECLARE_TR_FUNCTIONS(FixtureTemplateStreamer)

public:
    // The version of the template files this software writes.
    static constexpr quint32 CurrentStreamVersion = 60;
    // Documents up to this version give the key as attributes of the document element.
    static constexpr quint32 LastVersionWithRootKey = 1;
    // Documents up to this version get the default operating mode appended.
    static constexpr quint32 LastVersionWithoutOperatingModes = 50;
    // The one version whose class element holds the chip-on-board flag.
    static constexpr quint32 VersionWithClassCobAssembly = 57;

    explicit FixtureTemplateStreamer(quint32 streamVersion = CurrentStreamVersion,
                                     Parameter::Scope scopeFilter = Parameter::Scope::All);

    void parse(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate) override;
    void write(QXmlStreamWriter &writer, const FixtureTemplate &fixtureTemplate) override;

    // Merges what every template of its kind has: with the ColourCorrection capability the
    // colour-correction and per-LDM sets, then the built-in set of the class (each definition only
    // when its PID is not held, added at the front), the built-in test patterns, and with an
    // external EEPROM its PID 0xA200 definition at the end (when not held).
    static void completeTemplate(FixtureTemplate &fixtureTemplate);

    Parameter::Scope scopeFilter;

private:
    void parseMetaData(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);
    void parseIdentity(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);
    void parseClass(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);
    void parseSubDevice(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);
    void parsePhysicalProperties(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);
    void parseCurrentGains(QXmlStreamReader &reader, FixtureTemplate &fixtureTemplate);

    void writeClass(QXmlStreamWriter &writer, const FixtureTemplate &fixtureTemplate);
    void writePhysicalProperties(QXmlStreamWriter &writer, const FixtureTemplate &fixtureTemplate);
    void writeCollections(QXmlStreamWriter &writer, const FixtureTemplate &fixtureTemplate);
};

// The gain control words of template files: "individual", "single", "none"; "????" for a value
// without one.
QString gainControlWord(GainControl control);
