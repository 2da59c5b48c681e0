/*
 * Turns the XML of one control template into a LiveControlProfileTemplate and refuses it when a
 * rule is broken. parse maps element names to handlers; LiveControls leads to single controls or
 * to subsets, and each control is gathered in m_definition before it joins the template. The
 * handlers share the current target, the current subset number and two bit masks of types already
 * used, so parseSubset sets the target and number before its children are read and resets them
 * afterwards. Errors are raised on the reader, and callers test hasError before they go on.
 */
#include "live_control_templates/LiveControlProfileTemplateStreamer.h"

#include "zentavo_objects/LiveControlCodes.h"

#include <optional>

namespace {

constexpr int MaximumChannels = LiveControlProfileTemplate::ChannelFrameSize;
// Subset numbers 0 to 254; 255 means no subset.
constexpr qint64 LastSubset = 254;

// The element's text, or nothing with the reader in error (a child element inside it).
std::optional<QString> valueText(QXmlStreamReader &reader)
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError())
        return std::nullopt;
    return text;
}

// Covers the range from first up to but not including last. The sum is 64-bit so that parseSubset
// can multiply it by a 32-bit instance count.
qint64 channelsOf(const std::vector<LiveControlDef> &definitions, size_t first, size_t last)
{
    qint64 channels = 0;
    for (size_t i = first; i < last; ++i)
        channels += definitions[i].channelCount();
    return channels;
}

} // namespace

LiveControlProfileTemplateStreamer::LiveControlProfileTemplateStreamer(quint32 streamVersion)
    : ZentavoXmlStreamer<LiveControlProfileTemplate>(streamVersion, QXmlStreamReader::SkipChildElements)
{ }

void LiveControlProfileTemplateStreamer::write(QXmlStreamWriter &, const LiveControlProfileTemplate &) { }

void LiveControlProfileTemplateStreamer::parseChildren(QXmlStreamReader &reader,
                                                       LiveControlProfileTemplate &profileTemplate,
                                                       const ElementParserMap &handlers)
{
    parseElements(reader, profileTemplate, handlers);
}

void LiveControlProfileTemplateStreamer::parse(QXmlStreamReader &reader, LiveControlProfileTemplate &profileTemplate)
{
    using S = LiveControlProfileTemplateStreamer;
    ElementParserMap handlers;
    handlers[QStringLiteral("Name")] = makeMemberParser<S>(&S::parseName);
    handlers[QStringLiteral("LiveControls")] = makeMemberParser<S>(&S::parseLiveControls);
    parseChildren(reader, profileTemplate, handlers);
    // An error from a handler must be kept, as raising another would replace its message. The
    // checks below need the whole template, so they follow the children; one that fills exactly
    // MaximumChannels passes.
    if (reader.hasError())
        return;
    if (profileTemplate.name.isEmpty())
        reader.raiseError(tr("Name is missing"));
    else if (profileTemplate.parameters.empty())
        reader.raiseError(tr("No controls were found"));
    else if (profileTemplate.channelCount() > MaximumChannels)
        reader.raiseError(tr("The channel count is greater than 512"));
}

void LiveControlProfileTemplateStreamer::parseName(QXmlStreamReader &reader,
                                                   LiveControlProfileTemplate &profileTemplate)
{
    if (const std::optional<QString> text = valueText(reader))
        profileTemplate.name = *text;
}

void LiveControlProfileTemplateStreamer::parseLiveControls(QXmlStreamReader &reader,
                                                           LiveControlProfileTemplate &profileTemplate)
{
    using S = LiveControlProfileTemplateStreamer;
    ElementParserMap handlers;
    handlers[QStringLiteral("Group")] = makeMemberParser<S>(&S::parseGroup);
    handlers[QStringLiteral("VideoInput")] = makeMemberParser<S>(&S::parseVideoInput);
    handlers[QStringLiteral("LiveControl")] = makeMemberParser<S>(&S::parseLiveControl);
    parseChildren(reader, profileTemplate, handlers);
}

void LiveControlProfileTemplateStreamer::parseLiveControl(QXmlStreamReader &reader,
                                                          LiveControlProfileTemplate &profileTemplate)
{
    using S = LiveControlProfileTemplateStreamer;
    // Starting from a fresh definition keeps the size, range or byte order of the previous control
    // from leaking into one that omits them.
    m_definition = LiveControlDef();
    m_definition.instance = m_currentSubset;
    m_definition.target = quint8(m_currentTarget);
    ElementParserMap handlers;
    handlers[QStringLiteral("Type")] = makeMemberParser<S>(&S::parseType);
    handlers[QStringLiteral("Size")] = makeMemberParser<S>(&S::parseSize);
    handlers[QStringLiteral("ByteOrder")] = makeMemberParser<S>(&S::parseByteOrder);
    handlers[QStringLiteral("Min")] = makeMemberParser<S>(&S::parseMin);
    handlers[QStringLiteral("Max")] = makeMemberParser<S>(&S::parseMax);
    parseChildren(reader, profileTemplate, handlers);
    if (reader.hasError())
        return;
    // parseType has already refused unknown names, so a code still at None means that no Type
    // element was read.
    if (m_definition.code == quint8(LiveControlParameter::None))
        reader.raiseError(tr("Missing type"));
    else
        profileTemplate.addParameter(m_definition);
}

void LiveControlProfileTemplateStreamer::parseGroup(QXmlStreamReader &reader,
                                                    LiveControlProfileTemplate &profileTemplate)
{
    parseSubset(reader, profileTemplate, qint32(LiveControlTarget::Group));
}

void LiveControlProfileTemplateStreamer::parseVideoInput(QXmlStreamReader &reader,
                                                         LiveControlProfileTemplate &profileTemplate)
{
    parseSubset(reader, profileTemplate, qint32(LiveControlTarget::VideoInput));
}

void LiveControlProfileTemplateStreamer::parseSubset(QXmlStreamReader &reader,
                                                     LiveControlProfileTemplate &profileTemplate, qint32 target)
{
    using S = LiveControlProfileTemplateStreamer;
    // A subset takes the next number and its repeats take the ones after it. With subset 3 and
    // instances 4, the parsed controls carry 3, the copies carry 4, 5 and 6, and the counter ends
    // at 7.
    const qint64 subset = m_subsetCounter++;
    m_currentTarget = target;
    // Numbers past 254 are stored as 255 to fit the byte; a subset that holds controls at such a
    // number is refused below.
    m_currentSubset = quint8(subset > LastSubset ? 255 : subset);
    const size_t first = profileTemplate.parameters.size();

    quint32 instances = 1;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QString name = attribute.name().toString().toLower();
        if (name != QLatin1String("instances")) {
            reader.raiseError(QCoreApplication::translate("QObject", "Unexpected attribute: %1").arg(name));
            return;
        }
        bool ok = false;
        // Base 0 lets the prefix choose the number base: 0x10 reads as 16 and 010 as 8.
        instances = attribute.value().toUInt(&ok, 0);
        if (!ok) {
            reader.raiseError(QStringLiteral("Bad instances value"));
            return;
        }
    }

    ElementParserMap handlers;
    handlers[QStringLiteral("LiveControl")] = makeMemberParser<S>(&S::parseLiveControl);
    parseChildren(reader, profileTemplate, handlers);
    if (reader.hasError())
        return;
    const size_t last = profileTemplate.parameters.size();
    // Instances 0 and 1 both give no copies, since the parsed controls are themselves the first
    // instance.
    const qint64 copies = instances > 1 ? qint64(instances) - 1 : 0;

    if (last > first) {
        // The repeated definitions are counted before any is made, so that a large count cannot
        // exhaust memory.
        const qint64 total = channelsOf(profileTemplate.parameters, 0, first) +
            channelsOf(profileTemplate.parameters, first, last) * (copies + 1);
        // With 20 channels before this subset, 10 inside it and instances 4, total is 20 + 10 * 4
        // = 60.
        if (total > MaximumChannels) {
            reader.raiseError(tr("The channel count is greater than 512"));
            return;
        }
        // The last copy's number must fit too: subset 250 with 4 copies ends at 254 and passes,
        // while 5 copies fail.
        if (subset + copies > LastSubset) {
            reader.raiseError(tr("More than 255 subsets"));
            return;
        }
        for (qint64 copy = 1; copy <= copies; ++copy) {
            for (size_t i = first; i < last; ++i) {
                // Copied by value because addParameter grows the same vector, and a reference into
                // it could dangle. The bound last was fixed before the loop, so copies are not
                // copied again.
                LiveControlDef definition = profileTemplate.parameters[i];
                definition.instance = quint8(subset + copy);
                profileTemplate.addParameter(definition);
            }
        }
    }
    // An empty subset also uses up its numbers, repeats included. Clearing the subset mask lets
    // the next subset use the same types; m_globalAssigned is left alone, so a global type cannot
    // be used again after a subset.
    m_subsetCounter = subset + 1 + copies;
    m_currentSubset = 255;
    m_currentTarget = 0;
    m_subsetAssigned = 0;
}

void LiveControlProfileTemplateStreamer::parseType(QXmlStreamReader &reader, LiveControlProfileTemplate &)
{
    const std::optional<QString> text = valueText(reader);
    if (!text)
        return;
    const qint32 code = liveControlParameterFromName(*text);
    m_definition.code = quint8(code);
    if (code == qint32(LiveControlParameter::None)) {
        reader.raiseError(tr("Bad type: %1").arg(*text));
        return;
    }
    if (!isValidLiveControlParameter(quint32(code), m_currentTarget)) {
        reader.raiseError(tr("%1 is not a valid %2 property").arg(*text, liveControlTargetName(m_currentTarget)));
        return;
    }
    // Each type code has its own bit, so code 5 gives the mask 32, and codes must stay below 32 to
    // fit. A type inside a group or video input is compared with its own subset only.
    const quint32 bit = 1u << code;
    const bool global = m_currentTarget == qint32(LiveControlTarget::Global);
    quint32 &assigned = global ? m_globalAssigned : m_subsetAssigned;
    if (assigned & bit) {
        reader.raiseError(global ? tr("%1 is already assigned to a channel").arg(*text)
                                 : tr("%1 is already assigned to a channel in this subset").arg(*text));
        return;
    }
    assigned |= bit;
}

// A control without this element keeps the width that LiveControlDef starts with. The text is read
// as decimal, so 0x10 is refused.
void LiveControlProfileTemplateStreamer::parseSize(QXmlStreamReader &reader, LiveControlProfileTemplate &)
{
    const std::optional<QString> text = valueText(reader);
    if (!text)
        return;
    bool ok = false;
    const uint size = text->toUInt(&ok, 10);
    if (!ok)
        reader.raiseError(tr("Bad size"));
    else if (size != 8 && size != 16)
        reader.raiseError(tr("Size must be 8 or 16 bits"));
    else
        m_definition.width = quint8(size);
}

void LiveControlProfileTemplateStreamer::parseByteOrder(QXmlStreamReader &reader, LiveControlProfileTemplate &)
{
    const std::optional<QString> text = valueText(reader);
    if (!text)
        return;
    // The comparison is exact, including case; 0 stands for big-endian and 1 for little-endian.
    if (*text == QLatin1String("Big-endian"))
        m_definition.byteOrder = 0;
    else if (*text == QLatin1String("Little-endian"))
        m_definition.byteOrder = 1;
    else
        reader.raiseError(tr("Bad byte order"));
}

namespace {

// A decimal integer within the 16-bit range; a value outside it would be stored wrapped.
std::optional<qint16> rangeEnd(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Parsing into an int first makes the overflow visible: 40000 is a valid int, but as a qint16
    // it would become -25536.
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

} // namespace

// Shared by parseMin and parseMax, which pass the member of m_definition to fill and their own
// message. The field changes only when the text is accepted.
void LiveControlProfileTemplateStreamer::parseRangeEnd(QXmlStreamReader &reader, qint16 &field, const QString &message)
{
    const std::optional<QString> text = valueText(reader);
    if (!text)
        return;
    if (const std::optional<qint16> value = rangeEnd(*text))
        field = *value;
    else
        reader.raiseError(message);
}

void LiveControlProfileTemplateStreamer::parseMin(QXmlStreamReader &reader, LiveControlProfileTemplate &)
{
    parseRangeEnd(reader, m_definition.minimum, tr("Bad min"));
}

void LiveControlProfileTemplateStreamer::parseMax(QXmlStreamReader &reader, LiveControlProfileTemplate &)
{
    parseRangeEnd(reader, m_definition.maximum, tr("Bad max"));
}
