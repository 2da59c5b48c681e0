/*
 * Reads and writes one panel template as XML. parse maps child tags to small parsers that fill the
 * template and raise bad text as an error on the reader; it then settles the key, checks for what
 * must be present and has completeTemplate merge in the built-in definitions. Two places depend on
 * order: the class must be known before the children of "Class" are read, and the dimensions
 * before the shape radius. write emits the elements in a fixed order, with the fixture class
 * deciding which sections appear, and leaves out several values that reading supplies again.
 */
#include "fixture_library/FixtureTemplateStreamer.h"

#include "fixture_library/CapabilitiesXmlStreamer.h"
#include "fixture_library/ColCalEntryXmlStreamer.h"
#include "fixture_library/Dimensions.h"
#include "fixture_library/DimensionsXmlStreamer.h"
#include "fixture_library/FanControlSettingEntryXmlStreamer.h"
#include "fixture_library/FixTemplateKeyStreamer.h"
#include "fixture_library/OperatingModeEntryXmlStreamer.h"
#include "fixture_library/ParameterXmlStreamer.h"
#include "fixture_library/PlatformKeyStreamer.h"
#include "fixture_library/TestPatternXmlStreamer.h"
#include "fixture_library/TopologyLinksXmlStreamer.h"
#include "fixture_library/XmlValueText.h"

#include "zentavo_objects/BuiltInTemplateData.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The definition a device with an external EEPROM gets.
constexpr quint16 ExternalEepromPid = 0xA200;

// A child element inside the text raises an error instead of being skipped. On success the reader
// stands on the end tag, so a caller's loop can simply read on.
QString elementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
}

// Pads to four digits and upper-cases the digits before the prefix is joined on, so the "x" stays
// small: 418 gives "0x01A2".
QString upperHexManufacturer(quint16 manufacturerId)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(manufacturerId, 4, 16, QLatin1Char('0')).toUpper();
}

// "Yes" or "No"; nothing for other text.
std::optional<bool> yesNo(const QString &text)
{
    // Case counts, so "yes" or "true" is neither word and ends up as bad text in checkedParser.
    if (text == QLatin1String("Yes"))
        return true;
    if (text == QLatin1String("No"))
        return false;
    return std::nullopt;
}

// The two strings are built on the first call and live until the program ends, so the returned
// reference stays valid.
const QString &yesNoText(bool value)
{
    static const QString yes = QStringLiteral("Yes");
    static const QString no = QStringLiteral("No");
    return value ? yes : no;
}

struct GainControlWord
{
    GainControl value;
    const char *text;
};

// Searched in both directions, by text in gainControlValue and by value in gainControlWord, so one
// row here is enough for a value to be read and written. Texts and values must each stay unique,
// since the first match wins.
const GainControlWord GainControlWords[] = {
    {GainControl::Individual, "individual"},
    {GainControl::Single, "single"},
    {GainControl::None, "none"},
};

// An element whose text `convert` turns into a value, or into nothing when the text is bad: a
// value goes to `store`, bad text raises the message.
template<class Convert, class Store>
XmlStreamer<FixtureTemplate>::ElementParser checkedParser(const char *message, Convert convert, Store store)
{
    // Everything is captured by value because the returned parser is kept in a tag map and runs
    // after this function has returned. The message is a literal marked with QT_TR_NOOP where it
    // is passed in, and is translated when it is raised.
    return [message, convert, store](QXmlStreamReader &reader, FixtureTemplate &t) {
        const std::optional<QString> text = valueText(reader);
        // Without a text nothing is stored and no message is raised here; the template keeps what
        // it held.
        if (!text)
            return;
        // Tests whether there is a value, not the value itself: "No" converts to an optional
        // holding false, which is stored and not taken for bad text.
        if (const auto value = convert(*text))
            store(t, *value);
        else
            reader.raiseError(FixtureTemplateStreamer::tr(message));
    };
}

// The value of a word of an enumeration's vocabulary; nothing for a word without one.
template<class E> auto vocabularyWord(E invalid)
{
    // Turns the enumeration's marker for an unknown word into an empty optional, the form in which
    // checkedParser expects a failure.
    return [invalid](const QString &text) {
        const E value = fromKeyName<E>(text);
        return value == invalid ? std::nullopt : std::optional<E>(value);
    };
}

// A load penalty as files hold it: a non-negative number, integral in files of other tools.
std::optional<double> loadPenaltyValue(const QString &text)
{
    bool ok = false;
    // Whole numbers are tried first: "3" is done here, while "1.5" and "-1" fail as unsigned and
    // go on to the real number test.
    const quint32 integral = text.toUInt(&ok, 10);
    if (ok)
        return double(integral);
    const double real = text.toDouble(&ok);
    if (!ok || !std::isfinite(real) || real < 0.0)
        return std::nullopt;
    return real;
}

} // namespace

namespace {

// Exact match with the table; an empty result makes checkedParser raise its message.
std::optional<GainControl> gainControlValue(const QString &text)
{
    for (const GainControlWord &word : GainControlWords) {
        if (text == QLatin1String(word.text))
            return word.value;
    }
    return std::nullopt;
}

} // namespace

QString gainControlWord(GainControl control)
{
    for (const GainControlWord &word : GainControlWords) {
        if (word.value == control)
            return QLatin1String(word.text);
    }
    return QStringLiteral("????");
}

// The filter is handed on to the parameter and colour calibration streamers, in reading and in
// writing alike.
FixtureTemplateStreamer::FixtureTemplateStreamer(quint32 streamVersion, Parameter::Scope filter)
    : ZentavoXmlStreamer<FixtureTemplate>(streamVersion), scopeFilter(filter)
{ }

void FixtureTemplateStreamer::parse(QXmlStreamReader &reader, FixtureTemplate &t)
{
    // Documents before version 2 give the key as attributes of the document element.
    FixTemplateKey rootKey;
    AttributeParserMap attributes;
    // The key is collected aside in rootKey and not in the template. It is used further down, and
    // just for an old document whose "Identity" gave no complete key.
    attributes[QStringLiteral("ManufacturerId")] = [&rootKey](const QXmlStreamAttribute &attribute, FixtureTemplate &) {
        rootKey.manufacturerId = quint16(prefixedNumber(attribute.value()));
    };
    attributes[QStringLiteral("FamilyId")] = makeAttributeParser(rootKey.familyId);
    attributes[QStringLiteral("ProductId")] = makeAttributeParser(rootKey.productId);
    // Attributes belong to the start tag the reader stands on, so they are taken before
    // parseElements moves it forward.
    parseAttributes(reader, t, attributes);

    const quint32 version = streamVersion;
    ElementParserMap elements;
    elements[QStringLiteral("MetaData")] = makeMemberParser(&FixtureTemplateStreamer::parseMetaData);
    elements[QStringLiteral("Identity")] = makeMemberParser(&FixtureTemplateStreamer::parseIdentity);
    elements[QStringLiteral("Name")] = makeElementParser(t.name);
    elements[QStringLiteral("ShortName")] = makeElementParser(t.shortName);
    elements[QStringLiteral("ExternalEeprom")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
        // Any number but 0 means true; text that is not a decimal number converts to 0 and so
        // means false.
        f.externalEeprom = elementText(r).toUInt(nullptr, 10) != 0;
    };
    elements[QStringLiteral("Platform")] = [version](QXmlStreamReader &r, FixtureTemplate &f) {
        // Read into a fresh key and assigned whole, so nothing of an earlier "Platform" element
        // can remain.
        PlatformKey key;
        PlatformKeyStreamer(version).parse(r, key);
        f.platformKey = key;
    };
    elements[QStringLiteral("Class")] = makeMemberParser(&FixtureTemplateStreamer::parseClass);
    elements[QStringLiteral("IcType")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
        f.icType = fromKeyName<LedDriverType>(elementText(r));
    };
    elements[QStringLiteral("MaxFrameRate")] =
        checkedParser(QT_TR_NOOP("Bad max frame rate value"), realNumber,
                      [](FixtureTemplate &f, double rate) { f.maxFrameRate = rate; });
    elements[QStringLiteral("PhysicalProperties")] =
        makeMemberParser(&FixtureTemplateStreamer::parsePhysicalProperties);
    elements[QStringLiteral("CanvasProperties")] = makeSubstreamer(TopologyLinksXmlStreamer(version), t.topologyLinks);
    elements[QStringLiteral("Capabilities")] =
        makeSubstreamer(CapabilitiesXmlStreamer(version, QXmlStreamReader::ErrorOnUnexpectedElement), t.capabilities);
    elements[QStringLiteral("Parameters")] = makeCollectionParser(
        ParameterXmlStreamer(version, QXmlStreamReader::SkipChildElements, scopeFilter),
        [](FixtureTemplate &f, Parameter &&parameter) {
            // A parameter that still has NoPid after reading is dropped without a message.
            if (parameter.pid.id != ParameterXmlStreamer::NoPid)
                f.addParameter(parameter, false);
        },
        QStringLiteral("Parameter"));
    elements[QStringLiteral("TestPatterns")] = makeCollectionParser(
        TestPatternXmlStreamer(version),
        [](FixtureTemplate &f, std::pair<quint8, QString> &&pattern) {
            f.setTestPatternName(pattern.first, pattern.second);
        },
        QStringLiteral("TestPattern"));
    // Modes keep the order of the document, as each is appended to the list.
    elements[QStringLiteral("OperatingModes")] = makeCollectionParser(
        OperatingModeEntryXmlStreamer(version),
        [](FixtureTemplate &f, OperatingModeEntry &&mode) { f.operatingModes.push_back(std::move(mode)); },
        QStringLiteral("OperatingMode"));
    elements[QStringLiteral("FanControlSettings")] = makeCollectionParser(
        FanControlSettingEntryXmlStreamer(version),
        [](FixtureTemplate &f, FanControlSettingEntry &&setting) {
            f.fanControlSettings.push_back(std::move(setting));
        },
        QStringLiteral("FanControlSetting"));
    elements[QStringLiteral("ColourCalibrations")] = makeCollectionParser(
        ColCalEntryXmlStreamer(version, QXmlStreamReader::SkipChildElements, scopeFilter),
        [](FixtureTemplate &f, ColCalEntry &&entry) {
            // Like parameters without a PID, a bank still marked NoBank after reading is dropped
            // silently.
            if (entry.id != ColCalEntry::NoBank)
                f.colourCalibrations.push_back(std::move(entry));
        },
        QStringLiteral("ColourCalibration"));
    elements[QStringLiteral("CurrentGains")] = makeMemberParser(&FixtureTemplateStreamer::parseCurrentGains);
    elements[QStringLiteral("LedType")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
        const std::optional<QString> text = valueText(r);
        if (!text)
            return;
        // The message names the unknown text, which the fixed message of checkedParser could not
        // do. This lookup returns an optional itself, so no marker value has to be compared.
        if (const std::optional<LedType> type = fromKeyName<LedType>(*text))
            f.ledType = *type;
        else
            r.raiseError(tr("Unknown LED type: %1").arg(*text));
    };
    parseElements(reader, t, elements);

    // Completion and upgrades run whatever was raised before; a later message replaces an earlier.
    if (version <= LastVersionWithRootKey && !t.key.isComplete()) {
        // An old document needs a complete key from one of two places. With neither, this is the
        // one way out of parse that skips completeTemplate.
        if (!rootKey.isComplete()) {
            reader.raiseError(tr("Manufacturer, family and product ID attributes must be specified"));
            return;
        }
        t.key = rootKey;
    }
    // Old documents get the default mode appended; from the next version on, at least one mode
    // must have been read.
    if (version <= LastVersionWithoutOperatingModes)
        t.operatingModes.push_back(defaultOperatingMode());
    else if (t.operatingModes.empty())
        reader.raiseError(tr("Operating modes are missing"));
    // A document without both modes and name reports the name, as this message is raised last.
    if (t.name.isEmpty())
        reader.raiseError(tr("<Name> element is missing"));
    // Without its identity a template would load under the default key and be saved as a file
    // that no longer loads.
    if (!reader.hasError() && !t.key.isComplete())
        reader.raiseError(tr("<Identity> element is missing"));
    // Has to come after all elements: it looks at the capabilities, the LDM counts, the class, the
    // EEPROM flag and the parameters already read.
    completeTemplate(t);
}

// Adds the parameters a template must have but the document did not give. Definitions from the
// document win, because a built-in parameter is added only when its PID is not held yet; for the
// same reason a second run adds no parameter again.
void FixtureTemplateStreamer::completeTemplate(FixtureTemplate &t)
{
    // Checks the PID before each single addition, so a PID that occurs in two of the sets below is
    // taken from the set added first.
    const auto addMissingAtFront = [&t](const std::vector<Parameter> &set) {
        for (const Parameter &parameter : set) {
            if (!t.parameters.contains(parameter.pid))
                t.addParameter(parameter, true);
        }
    };
    if (t.hasCapability(TemplateCapability::ColourCorrection)) {
        addMissingAtFront(colourCorrectionParameters());
        // The set depends on the LDM counts, which come from "Dimensions" inside
        // "PhysicalProperties".
        addMissingAtFront(ldmParameters(t.horizontalLdms, t.verticalLdms));
    }
    // Added for every template, with the fixture class choosing the set.
    addMissingAtFront(builtInParameters(qint32(t.fixtureClass)));
    for (const auto &[number, name] : builtInTestPatterns())
        t.setTestPatternName(number, name);
    // Only when not held: a template written and read back must not gain a second definition.
    if (t.externalEeprom && !t.parameters.contains(PID(ExternalEepromPid, 0)))
        t.addParameter(Parameter::define(PID(ExternalEepromPid, 0), 32, Parameter::Access::ReadOnly,
                                         Parameter::Type::String, Parameter::Unit::Dimensionless,
                                         Parameter::Cacheable | Parameter::Custom, Parameter::Scope::All),
                       false);
}

void FixtureTemplateStreamer::parseMetaData(QXmlStreamReader &reader, FixtureTemplate &t)
{
    // Read by its own loop: every start tag inside is looked at, at any depth, and the six fields
    // are set together only when the element ends properly.
    QString author;
    SoftwareVersion tilewrightVersion;
    // All six locals are stored at the end, so a field the document lacks overwrites the
    // template's value with the default here: revision 65535, or an empty text.
    quint16 revision = 0xFFFF;
    QString md5Sum;
    QString timestamp;
    QString note;
    while (!reader.hasError() && !reader.atEnd()) {
        reader.readNext();
        // The end tags of the six fields are consumed by elementText, so those met here belong to
        // "MetaData" or to unknown tags, which the name test lets pass.
        if (reader.isEndElement() && reader.name().compare(QLatin1String("MetaData"), Qt::CaseInsensitive) == 0) {
            t.author = author;
            t.tilewrightVersion = tilewrightVersion;
            t.revision = revision;
            t.md5Sum = md5Sum;
            t.timestamp = timestamp;
            t.note = note;
            return;
        }
        // Unknown elements are entered, not skipped: with "Extra" around a "Note", the start of
        // "Extra" matches nothing, and the next start tag sets the note.
        if (!reader.isStartElement())
            continue;
        // The name refers to the reader's own storage and is good only until the reader moves. In
        // the chain below each read comes after the last comparison; keep it that way.
        const QStringRef name = reader.name();
        const auto is = [&name](const char *tag) { return name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0; };
        if (is("Author"))
            author = elementText(reader);
        else if (is("TilewrightVersion"))
            tilewrightVersion = SoftwareVersion::fromString(elementText(reader));
        else if (is("Revision"))
            revision = quint16(elementText(reader).toUInt(nullptr, 10));
        else if (is("Md5Sum"))
            md5Sum = elementText(reader);
        else if (is("Timestamp"))
            timestamp = elementText(reader);
        else if (is("Note"))
            note = elementText(reader);
    }
}

void FixtureTemplateStreamer::parseIdentity(QXmlStreamReader &reader, FixtureTemplate &t)
{
    // Collected in a local key, so that a half-given identity raises an error and leaves the
    // template's key untouched.
    FixTemplateKey key;
    FixTemplateKeyStreamer(streamVersion).parse(reader, key);
    if (key.isComplete())
        t.key = key;
    else
        reader.raiseError(tr("Manufacturer, family and product ID attributes must be specified"));
}

void FixtureTemplateStreamer::parseClass(QXmlStreamReader &reader, FixtureTemplate &t)
{
    // The type is taken from the attributes before any child is read, since it decides which
    // children get a parser. Without a "Type" attribute the class the template already has stays
    // in force.
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        if (attribute.name().compare(QLatin1String("Type"), Qt::CaseInsensitive) != 0)
            continue;
        const FixtureClass fixtureClass = fromKeyName<FixtureClass>(attribute.value().toString());
        if (fixtureClass == FixtureClass::Invalid) {
            reader.raiseError(tr("Unrecognised fixture class: %1").arg(attribute.value().toString()));
            return;
        }
        t.fixtureClass = fixtureClass;
    }

    // Taken after the loop, when the class is settled, and captured by value in the parser below.
    const bool rootNode = t.fixtureClass == FixtureClass::RootNode;
    ElementParserMap elements;
    // The word is checked for every class, and stored for root nodes.
    elements[QStringLiteral("AutoDetect")] =
        checkedParser(QT_TR_NOOP("Bad auto-detect value"), yesNo, [rootNode](FixtureTemplate &f, bool value) {
            if (rootNode)
                f.autoDetect = value;
        });
    // For the other classes these four tags get no parser, so their port and sub-device fields
    // stay as they are.
    if (rootNode) {
        elements[QStringLiteral("PortCount")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
            // Bad text converts to 0 and is then reported by the check at the end as a missing
            // port count.
            f.portCount = quint16(elementText(r).toUInt(nullptr, 10));
        };
        elements[QStringLiteral("MaximumDevicesPerPort")] =
            checkedParser(QT_TR_NOOP("Bad maximum device count value"), nonZeroDecimal,
                          [](FixtureTemplate &f, quint32 count) { f.maxDevicesPerPort = quint16(count); });
        elements[QStringLiteral("MaximumPixelsPerPort")] =
            checkedParser(QT_TR_NOOP("Bad maximum pixel count value"), nonZeroDecimal,
                          [](FixtureTemplate &f, quint32 count) { f.maxPixelsPerPort = count; });
        elements[QStringLiteral("SubDevice")] = makeMemberParser(&FixtureTemplateStreamer::parseSubDevice);
    }
    // An equality, not a limit: in exactly one stream version the flag is also read from "Class";
    // parsePhysicalProperties looks for it in every version.
    if (streamVersion == VersionWithClassCobAssembly) {
        elements[QStringLiteral("CobAssembly")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
            f.cobAssembly = elementText(r) == QLatin1String("true");
        };
    }
    parseElements(reader, t, elements);
    // Checked after the children, and for root nodes alone; a count written as "0" is refused just
    // like a missing one.
    if (rootNode && t.portCount == 0)
        reader.raiseError(tr("PortCount is missing"));
}

// Collects one sub-device from attributes and adds it to the template once the key is complete and
// does not clash with an earlier entry. Nothing is stored on any of the error paths.
void FixtureTemplateStreamer::parseSubDevice(QXmlStreamReader &reader, FixtureTemplate &t)
{
    FixTemplateKey key;
    // Stays like this when the element has no "Group" attribute, which is a valid state and not an
    // error.
    qint32 group = FixtureTemplate::NoGroup;
    // The first bad attribute ends the element.
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        const QStringRef name = attribute.name();
        const auto is = [&name](const char *text) {
            return name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
        };
        const QString text = attribute.value().toString();
        // Each branch just notes its message here, so that raising, translating and leaving are
        // done in one place after the chain.
        const char *failure = nullptr;
        if (is("ManufacturerId")) {
            bool ok = false;
            const quint32 manufacturer = prefixedNumber(text, &ok);
            if (ok)
                key.manufacturerId = quint16(manufacturer);
            else
                failure = QT_TR_NOOP("Bad manufacturer ID");
        } else if (is("FamilyId")) {
            if (const std::optional<quint32> family = decimalNumber(text))
                key.familyId = quint8(*family);
            else
                failure = QT_TR_NOOP("Bad family ID");
        } else if (is("ProductId")) {
            if (const std::optional<quint32> product = decimalNumber(text))
                key.productId = quint8(*product);
            else
                failure = QT_TR_NOOP("Bad product ID");
        } else if (is("Group")) {
            const std::optional<quint32> number = decimalNumber(text);
            // 4294967295 would become -1 as a signed number and so be mistaken for a sub-device
            // without a group; it is refused, while "5" gives group 5.
            if (number && *number != 0xFFFFFFFF)
                group = qint32(*number);
            else
                failure = QT_TR_NOOP("Bad group number");
        }
        if (failure) {
            reader.raiseError(tr(failure));
            return;
        }
    }
    // Moves to the end tag, past any content. The attributes must have been evaluated by now, as
    // the reader leaves the start tag here.
    reader.skipCurrentElement();
    if (!key.isComplete()) {
        reader.raiseError(tr("Manufacturer, family and product ID attributes for sub-fixture must be specified"));
        return;
    }
    // Repeating a sub-device is allowed if the group agrees: group 2 twice passes, group 2 and
    // then no group raises the error.
    const auto found = t.subDevices.find(key);
    if (found != t.subDevices.end() && found->second != group) {
        reader.raiseError(tr("Duplicate sub-fixture found with a different group number"));
        return;
    }
    t.subDevices[key] = group;
}

// Each child sets its own fields, and a missing child leaves them as they were. That is what lets
// writePhysicalProperties leave out values equal to a default.
void FixtureTemplateStreamer::parsePhysicalProperties(QXmlStreamReader &reader, FixtureTemplate &t)
{
    const quint32 version = streamVersion;
    ElementParserMap elements;
    elements[QStringLiteral("Dimensions")] = [version](QXmlStreamReader &r, FixtureTemplate &f) {
        Dimensions dimensions;
        DimensionsXmlStreamer(version).parse(r, dimensions);
        f.setDimensions(dimensions.horizontalPixels, dimensions.verticalPixels, dimensions.width, dimensions.height);
        // The LDM counts are taken as a pair; if just one is given, neither is stored.
        if (dimensions.horizontalLdms != Dimensions::UnsetLdms && dimensions.verticalLdms != Dimensions::UnsetLdms)
            f.setLdmCounts(dimensions.horizontalLdms, dimensions.verticalLdms);
    };
    elements[QStringLiteral("Shape")] =
        checkedParser(QT_TR_NOOP("Bad shape value"), vocabularyWord(FixtureShape::Invalid),
                      [](FixtureTemplate &f, FixtureShape shape) { f.shape = shape; });
    elements[QStringLiteral("ShapeOrientation")] =
        checkedParser(QT_TR_NOOP("Bad orientation value"), vocabularyWord(ShapeOrientation::Invalid),
                      [](FixtureTemplate &f, ShapeOrientation orientation) { f.shapeOrientation = orientation; });
    elements[QStringLiteral("ShapeRadius")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
        const std::optional<QString> text = valueText(r);
        if (!text)
            return;
        // The limit is the shorter side, with equality allowed: for a size of 500 by 300 a radius
        // of 300 is stored and 300.5 is refused. "Dimensions" must therefore come before
        // "ShapeRadius", which is the order in which they are written.
        const std::optional<double> radius = realNumber(*text);
        // Checked against the size as it stands: a radius before the dimensions meets -1 by -1.
        if (!radius || *radius > std::min(f.physicalSize.width(), f.physicalSize.height()))
            r.raiseError(tr("Bad radius value"));
        else
            f.shapeRadius = *radius;
    };
    elements[QStringLiteral("Luminance")] =
        checkedParser(QT_TR_NOOP("Bad luminance value"), decimalNumber,
                      [](FixtureTemplate &f, quint32 luminance) { f.luminance = luminance; });
    elements[QStringLiteral("FrameDelay")] =
        checkedParser(QT_TR_NOOP("Bad frame delay value"), decimalNumber,
                      [](FixtureTemplate &f, quint32 delay) { f.frameDelay = quint8(delay); });
    elements[QStringLiteral("LoadPenalty")] =
        checkedParser(QT_TR_NOOP("Bad load penalty value"), loadPenaltyValue,
                      [](FixtureTemplate &f, double penalty) { f.loadPenalty = penalty; });
    elements[QStringLiteral("RotationPenalty")] =
        checkedParser(QT_TR_NOOP("Bad rotation penalty value"), yesNo,
                      [](FixtureTemplate &f, bool value) { f.rotationPenalty = value; });
    // Compared exactly, so any text but "true" clears the flag.
    elements[QStringLiteral("CobAssembly")] = [](QXmlStreamReader &r, FixtureTemplate &f) {
        f.cobAssembly = elementText(r) == QLatin1String("true");
    };
    parseElements(reader, t, elements);
}

void FixtureTemplateStreamer::parseCurrentGains(QXmlStreamReader &reader, FixtureTemplate &t)
{
    // Read by its own loop up to the element's end tag; child names are compared in lower case.
    while (!reader.hasError() && !reader.atEnd()) {
        reader.readNext();
        // Needs no name test as long as each branch below reads its child up to the child's own
        // end tag: the next end tag seen here is then that of the element itself. A new branch
        // must do the same.
        if (reader.isEndElement())
            return;
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString().toLower();
        if (name == QLatin1String("defaultcurrentgain")) {
            // The parser is built and called on the spot, with the reader on the child's start
            // tag, since this loop has no tag map.
            checkedParser(QT_TR_NOOP("Bad default current gain value"), decimalNumber,
                          [](FixtureTemplate &f, quint32 gain) { f.defaultCurrentGain = quint8(gain); })(reader, t);
        } else if (name == QLatin1String("gaincontrol")) {
            checkedParser(QT_TR_NOOP("Bad gain control type value"), gainControlValue,
                          [](FixtureTemplate &f, GainControl control) { f.gainControl = control; })(reader, t);
        } else if (name == QLatin1String("settings")) {
            // readNextStartElement returns false at the end tag of "settings" but also on an
            // error, so the error is asked for after the loop.
            while (reader.readNextStartElement()) {
                if (reader.name().compare(QLatin1String("Setting"), Qt::CaseInsensitive) != 0) {
                    // An unknown tag at this inner level is skipped with its content, while one
                    // directly in the outer element raises an error.
                    reader.skipCurrentElement();
                    continue;
                }
                // A missing attribute does not fail: the setting is then stored under register
                // value 255, or with an empty display text.
                quint8 registerValue = 255;
                QString display;
                bool failed = false;
                for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                    if (attribute.name().compare(QLatin1String("registervalue"), Qt::CaseInsensitive) == 0) {
                        bool ok = false;
                        const quint32 value = attribute.value().toUInt(&ok, 10);
                        if (!ok || value == 0xFFFFFFFF) {
                            reader.raiseError(tr("Bad register value"));
                            // The break leaves just the attribute loop; the flag carries the
                            // failure outward, so that the setting is not stored and the method
                            // ends.
                            failed = true;
                            break;
                        }
                        registerValue = quint8(value);
                    } else if (attribute.name().compare(QLatin1String("display"), Qt::CaseInsensitive) == 0) {
                        display = attribute.value().toString();
                    }
                }
                if (failed)
                    return;
                t.setCurrentGainSetting(registerValue, display);
                // Moves to the end tag of this setting, so the inner loop finds the next sibling
                // and not a child of this one.
                reader.skipCurrentElement();
            }
            if (reader.hasError())
                return;
        } else {
            // Shows the name in lower case, as it was converted for the comparisons.
            reader.raiseError(tr("Unknown tag: %1").arg(name));
            return;
        }
    }
}

// Writes the document that parse reads back. Empty or default parts are mostly left out, so what
// is missing must match what a fresh template or completeTemplate provides on reading.
void FixtureTemplateStreamer::write(QXmlStreamWriter &writer, const FixtureTemplate &t)
{
    writer.writeStartElement(QStringLiteral("Fixture"));

    writer.writeStartElement(QStringLiteral("MetaData"));
    writer.writeTextElement(QStringLiteral("Author"), t.author);
    writer.writeTextElement(QStringLiteral("TilewrightVersion"), t.tilewrightVersion.toString(false));
    writer.writeTextElement(QStringLiteral("Revision"), QString::number(t.revision));
    writer.writeTextElement(QStringLiteral("Md5Sum"), t.md5Sum);
    writer.writeTextElement(QStringLiteral("Timestamp"), t.timestamp);
    writer.writeTextElement(QStringLiteral("Note"), t.note);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("Identity"));
    writer.writeAttribute(QStringLiteral("ManufacturerId"), upperHexManufacturer(t.key.manufacturerId));
    writer.writeAttribute(QStringLiteral("FamilyId"), QString::number(t.key.familyId));
    writer.writeAttribute(QStringLiteral("ProductId"), QString::number(t.key.productId));
    writer.writeEndElement();

    writer.writeTextElement(QStringLiteral("Name"), t.name);
    writer.writeTextElement(QStringLiteral("ShortName"), t.shortName);
    writer.writeTextElement(QStringLiteral("ExternalEeprom"),
                            t.externalEeprom ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeTextElement(QStringLiteral("IcType"), keyName(t.icType));
    writer.writeTextElement(QStringLiteral("MaxFrameRate"), realText(t.maxFrameRate));
    // Sub-devices are written without a platform key.
    if (t.fixtureClass != FixtureClass::Subdevice)
        PlatformKeyStreamer(streamVersion).write(writer, t.platformKey);
    writer.writeTextElement(QStringLiteral("ReleaseStatus"), keyName(t.releaseStatus));
    writer.writeTextElement(QStringLiteral("LedType"), keyName(t.ledType));
    writeClass(writer, t);
    // Root nodes get no physical properties, and the topology links are written for sub-devices
    // alone.
    if (t.fixtureClass != FixtureClass::RootNode) {
        writePhysicalProperties(writer, t);
        if (t.fixtureClass == FixtureClass::Subdevice)
            TopologyLinksXmlStreamer(streamVersion).write(writer, t.topologyLinks);
    }
    if (t.capabilities != 0)
        CapabilitiesXmlStreamer(streamVersion, QXmlStreamReader::ErrorOnUnexpectedElement)
            .write(writer, t.capabilities);
    if (!t.parameters.empty()) {
        // Counts the parameters that share an id, whatever the second part of their PID is: the
        // same id with second parts 0 and 1 gives one entry with count 2. The streamer takes the
        // counts when it is built, so this needs a full pass before the first parameter is
        // written.
        std::map<quint16, quint32> pidCounts;
        for (const Parameter &parameter : t.parameters)
            ++pidCounts[parameter.pid.id];
        ParameterXmlStreamer parameters(streamVersion, QXmlStreamReader::SkipChildElements, scopeFilter,
                                        std::move(pidCounts));
        writer.writeStartElement(QStringLiteral("Parameters"));
        for (const Parameter &parameter : t.parameters)
            parameters.write(writer, parameter);
        writer.writeEndElement();
    }
    writeCollections(writer, t);
    // Without gain control the whole element is missing, including the default gain and any
    // settings the template holds.
    if (t.gainControl != GainControl::None) {
        writer.writeStartElement(QStringLiteral("CurrentGains"));
        writer.writeTextElement(QStringLiteral("DefaultCurrentGain"), QString::number(t.defaultCurrentGain));
        writer.writeTextElement(QStringLiteral("GainControl"), gainControlWord(t.gainControl));
        writer.writeStartElement(QStringLiteral("Settings"));
        for (const auto &[registerValue, display] : t.currentGainSettings) {
            // An empty element still accepts attributes until the next element or text is written.
            writer.writeEmptyElement(QStringLiteral("Setting"));
            writer.writeAttribute(QStringLiteral("registervalue"), QString::number(registerValue));
            writer.writeAttribute(QStringLiteral("display"), display);
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void FixtureTemplateStreamer::writeClass(QXmlStreamWriter &writer, const FixtureTemplate &t)
{
    writer.writeStartElement(QStringLiteral("Class"));
    writer.writeAttribute(QStringLiteral("Type"), keyName(t.fixtureClass));
    // Matches parseClass, which stores these values for root nodes only. The type attribute above
    // has to come first, as attributes cannot follow a child element.
    if (t.fixtureClass == FixtureClass::RootNode) {
        writer.writeTextElement(QStringLiteral("AutoDetect"), yesNoText(t.autoDetect));
        writer.writeTextElement(QStringLiteral("PortCount"), QString::number(t.portCount));
        writer.writeTextElement(QStringLiteral("MaximumDevicesPerPort"), QString::number(t.maxDevicesPerPort));
        writer.writeTextElement(QStringLiteral("MaximumPixelsPerPort"), QString::number(t.maxPixelsPerPort));
        for (const auto &[key, group] : t.subDevices) {
            writer.writeEmptyElement(QStringLiteral("SubDevice"));
            writer.writeAttribute(QStringLiteral("ManufacturerId"), upperHexManufacturer(key.manufacturerId));
            writer.writeAttribute(QStringLiteral("FamilyId"), QString::number(key.familyId));
            writer.writeAttribute(QStringLiteral("ProductId"), QString::number(key.productId));
            // A sub-device without a group is read back from an element without one; written as
            // a number, -1 would be 4294967295, which the reader refuses.
            if (group != FixtureTemplate::NoGroup)
                writer.writeAttribute(QStringLiteral("Group"), QString::number(quint32(group)));
        }
    }
    writer.writeEndElement();
}

void FixtureTemplateStreamer::writePhysicalProperties(QXmlStreamWriter &writer, const FixtureTemplate &t)
{
    writer.writeStartElement(QStringLiteral("PhysicalProperties"));
    // The size fields lie apart in the template and are gathered here into the one object the
    // streamer takes.
    Dimensions dimensions;
    dimensions.horizontalPixels = t.horizontalPixels;
    dimensions.verticalPixels = t.verticalPixels;
    dimensions.width = t.physicalSize.width();
    dimensions.height = t.physicalSize.height();
    dimensions.horizontalLdms = t.horizontalLdms;
    dimensions.verticalLdms = t.verticalLdms;
    DimensionsXmlStreamer(streamVersion).write(writer, dimensions);
    writer.writeTextElement(QStringLiteral("Shape"), keyName(t.shape));
    writer.writeTextElement(QStringLiteral("ShapeOrientation"), keyName(t.shapeOrientation));
    // Asks by shape, so a radius held by a template whose shape has none is not written.
    if (shapeHasRadius(t.shape))
        writer.writeTextElement(QStringLiteral("ShapeRadius"), realText(t.shapeRadius));
    // From here on a value equal to a fixed default is left out: luminance 4294967295, frame delay
    // 0, load penalty 1 and a rotation penalty that is on. A new FixtureTemplate has to start with
    // the same values, or a template would change when written and read back.
    if (t.luminance != 0xFFFFFFFF)
        writer.writeTextElement(QStringLiteral("Luminance"), QString::number(t.luminance));
    if (t.frameDelay != 0)
        writer.writeTextElement(QStringLiteral("FrameDelay"), QString::number(t.frameDelay));
    // Exactly, so that it reads back equal: a whole penalty as an integer, any other in its
    // shortest exact form.
    if (t.loadPenalty != 1.0)
        writer.writeTextElement(QStringLiteral("LoadPenalty"),
                                QString::number(t.loadPenalty, 'g', QLocale::FloatingPointShortest));
    if (!t.rotationPenalty)
        writer.writeTextElement(QStringLiteral("RotationPenalty"), yesNoText(false));
    // Written in both states and in lower case, since the reader compares with "true" exactly.
    writer.writeTextElement(QStringLiteral("CobAssembly"),
                            t.cobAssembly ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeEndElement();
}

// Defines one local writer per collection and then lets the fixture class choose which of them
// run. The lambdas capture by reference, which is fine because they run before this method
// returns.
void FixtureTemplateStreamer::writeCollections(QXmlStreamWriter &writer, const FixtureTemplate &t)
{
    const auto writeColourCalibrations = [&] {
        // An empty list writes no element at all, so the reader finds nothing to add.
        if (t.colourCalibrations.empty())
            return;
        ColCalEntryXmlStreamer banks(streamVersion, QXmlStreamReader::SkipChildElements, scopeFilter);
        writer.writeStartElement(QStringLiteral("ColourCalibrations"));
        for (const ColCalEntry &entry : t.colourCalibrations)
            banks.write(writer, entry);
        writer.writeEndElement();
    };
    const auto writeTestPatterns = [&] {
        // The built-in patterns (0 to 31) are the receiver cards' own: a file may not define
        // them, and completion merges them in again when the file is read.
        const auto own = t.testPatterns.upper_bound(TestPatternXmlStreamer::LastBuiltInPattern);
        // upper_bound gives the first pattern above 31. With patterns 0 to 31 and 40 held, writing
        // starts at 40; with the built-in ones alone this is the end, and no element is written.
        if (own == t.testPatterns.end())
            return;
        TestPatternXmlStreamer patterns(streamVersion);
        writer.writeStartElement(QStringLiteral("TestPatterns"));
        for (auto it = own; it != t.testPatterns.end(); ++it)
            patterns.write(writer, *it);
        writer.writeEndElement();
    };
    const auto writeOperatingModes = [&] {
        OperatingModeEntryXmlStreamer modes(streamVersion);
        // Written even when the list is empty, unlike the other three collections.
        writer.writeStartElement(QStringLiteral("OperatingModes"));
        for (const OperatingModeEntry &mode : t.operatingModes) {
            // The mode streamer fills an element that is already open, so the tag around each mode
            // is written here; the fan control settings below work the same way.
            writer.writeStartElement(QStringLiteral("OperatingMode"));
            modes.write(writer, mode);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    };
    const auto writeFanControlSettings = [&] {
        if (t.fanControlSettings.empty())
            return;
        FanControlSettingEntryXmlStreamer settings(streamVersion);
        writer.writeStartElement(QStringLiteral("FanControlSettings"));
        for (const FanControlSettingEntry &setting : t.fanControlSettings) {
            writer.writeStartElement(QStringLiteral("FanControlSetting"));
            settings.write(writer, setting);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    };

    // Root nodes have no colour calibrations and sub-devices no fan control settings; the
    // remaining classes get all four collections. Data held in a collection that the class does
    // not list here is not written.
    switch (t.fixtureClass) {
    case FixtureClass::RootNode:
        writeTestPatterns();
        writeOperatingModes();
        writeFanControlSettings();
        break;
    case FixtureClass::Subdevice:
        writeColourCalibrations();
        writeTestPatterns();
        // The reader requires operating modes of every class.
        writeOperatingModes();
        break;
    // Also takes any class added later, which then writes all four collections until it gets a
    // case of its own.
    default:
        writeColourCalibrations();
        writeTestPatterns();
        writeOperatingModes();
        writeFanControlSettings();
        break;
    }
}
