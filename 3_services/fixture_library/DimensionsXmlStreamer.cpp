/*
 * Reads and writes the size of a panel type, checking each value as it arrives and the whole once
 * all children are read. Two factories build the element parsers, one for counts and one for real
 * sizes, each bound to a field and its error message. Problems are raised on the XML reader rather
 * than returned, so the caller finds them in the reader's error state. Missing children show up
 * only in the final checks, through the unset values of Dimensions.
 */
#include "fixture_library/DimensionsXmlStreamer.h"

#include "fixture_library/XmlValueText.h"

namespace {

// A decimal count that must convert and not be 0; otherwise the field keeps its value and the
// message is raised.
template<class Field> XmlStreamer<Dimensions>::ElementParser countParser(Field Dimensions::*field, QString message)
{
    // The field and the message are captured by value because the parser is called after this
    // function has returned; references to the parameters would dangle.
    return [field, message](QXmlStreamReader &reader, Dimensions &dimensions) {
        // Without a text the field keeps its value and no message is added here.
        const std::optional<QString> text = valueText(reader);
        if (!text)
            return;
        if (const std::optional<quint32> value = nonZeroDecimal(*text))
            dimensions.*field = Field(*value);
        else
            reader.raiseError(message);
    };
}

XmlStreamer<Dimensions>::ElementParser sizeParser(double Dimensions::*field, QString message)
{
    return [field, message](QXmlStreamReader &reader, Dimensions &dimensions) {
        const std::optional<QString> text = valueText(reader);
        if (!text)
            return;
        const std::optional<double> value = realNumber(*text);
        // The size must be above 0, so "-5" is refused like "0". The comparison is also false for
        // NaN, which thus takes the error branch.
        if (value && *value > 0.0)
            dimensions.*field = *value;
        else
            reader.raiseError(message);
    };
}

} // namespace

DimensionsXmlStreamer::DimensionsXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour)
    : ZentavoXmlStreamer<Dimensions>(streamVersion, unknownElementBehaviour)
{ }

void DimensionsXmlStreamer::parse(QXmlStreamReader &reader, Dimensions &dimensions)
{
    // Both pixel messages are kept in variables because they serve twice: for a bad child, and
    // after the loop for a count that was never set.
    const QString badHorizontalPixels = tr("Bad horizontal pixels value");
    const QString badVerticalPixels = tr("Bad vertical pixels value");
    ElementParserMap elements;
    elements[QStringLiteral("HorizontalPixels")] = countParser(&Dimensions::horizontalPixels, badHorizontalPixels);
    elements[QStringLiteral("VerticalPixels")] = countParser(&Dimensions::verticalPixels, badVerticalPixels);
    elements[QStringLiteral("Width")] = sizeParser(&Dimensions::width, tr("Bad width value"));
    elements[QStringLiteral("Height")] = sizeParser(&Dimensions::height, tr("Bad height value"));
    elements[QStringLiteral("HorizontalLDMs")] =
        countParser(&Dimensions::horizontalLdms, tr("Bad horizontal LDMs value"));
    elements[QStringLiteral("VerticalLDMs")] = countParser(&Dimensions::verticalLdms, tr("Bad vertical LDMs value"));
    // Registering the element keeps it out of the handling of unknown elements, whichever
    // behaviour the caller chose. Its text is read only to move the reader past it.
    elements[QStringLiteral("PixelPitch")] = [](QXmlStreamReader &r, Dimensions &) {
        r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    };
    parseElements(reader, dimensions, elements);

    // These checks have to follow the loop, since children may come in any order or be missing.
    if (dimensions.horizontalPixels == Dimensions::UnsetPixels)
        reader.raiseError(badHorizontalPixels);
    if (dimensions.verticalPixels == Dimensions::UnsetPixels)
        reader.raiseError(badVerticalPixels);
    // A missing "Width" leaves -1.0 in a fresh Dimensions and fails here, as does a missing
    // "Height". Writing !(x > 0.0) instead of x <= 0.0 refuses NaN as well. countParser does not
    // store a pixel count of 0, so a zero can only come from the caller.
    if (dimensions.horizontalPixels == 0 || dimensions.verticalPixels == 0 || !(dimensions.width > 0.0) ||
        !(dimensions.height > 0.0))
        reader.raiseError(tr("Invalid dimensions"));
}

void DimensionsXmlStreamer::write(QXmlStreamWriter &writer, const Dimensions &dimensions)
{
    // Comparing with == is exact here: -1.0 has an exact binary form and is assigned as a mark,
    // not calculated. An incomplete size writes nothing, not even an empty element.
    if (dimensions.horizontalPixels == Dimensions::UnsetPixels ||
        dimensions.verticalPixels == Dimensions::UnsetPixels || dimensions.width == -1.0 || dimensions.height == -1.0)
        return;
    writer.writeStartElement(QStringLiteral("Dimensions"));
    writer.writeTextElement(QStringLiteral("HorizontalPixels"), QString::number(dimensions.horizontalPixels));
    writer.writeTextElement(QStringLiteral("VerticalPixels"), QString::number(dimensions.verticalPixels));
    // Rounding to six significant digits means that 1234.5678 comes back as 1234.57.
    writer.writeTextElement(QStringLiteral("Width"), realText(dimensions.width));
    writer.writeTextElement(QStringLiteral("Height"), realText(dimensions.height));
    const bool horizontalSet = dimensions.horizontalLdms != 0 && dimensions.horizontalLdms != Dimensions::UnsetLdms;
    const bool verticalSet = dimensions.verticalLdms != 0 && dimensions.verticalLdms != Dimensions::UnsetLdms;
    // The counts go out as a pair or not at all: 4 across with the other unset writes neither. A 0
    // must not be written, because parse raises an error for it and the file would no longer load.
    if (horizontalSet && verticalSet) {
        writer.writeTextElement(QStringLiteral("HorizontalLDMs"), QString::number(dimensions.horizontalLdms));
        writer.writeTextElement(QStringLiteral("VerticalLDMs"), QString::number(dimensions.verticalLdms));
    }
    writer.writeEndElement();
}
