#include "fixture_library/ParameterXmlStreamer.h"

#include "fixture_library/XmlValueText.h"

#include "zentavo_objects/FixtureTemplateNames.h"

#include <optional>
#include <utility>

namespace {

using ElementParser = XmlStreamer<Parameter>::ElementParser;
using ElementParserMap = XmlStreamer<Parameter>::ElementParserMap;
using AttributeParserMap = XmlStreamer<Parameter>::AttributeParserMap;

template<class E> struct Word
{
    E value;
    const char *text;
};

const Word<Parameter::Type> TypeWords[] = {
    {Parameter::Type::UnsignedInt, "unsignedint"}, {Parameter::Type::SignedInt, "signedint"},
    {Parameter::Type::String, "string"},           {Parameter::Type::ByteArray, "bytearray"},
    {Parameter::Type::Boolean, "boolean"},
};
const Word<Parameter::Unit> UnitWords[] = {
    {Parameter::Unit::Dimensionless, "dimensionless"},
    {Parameter::Unit::BitMask, "bitmask"},
    {Parameter::Unit::DeciCelcius, "decicelcius"},
    {Parameter::Unit::Degrees, "degrees"},
    {Parameter::Unit::CentiPercent, "centipercent"},
    {Parameter::Unit::DeciPercent, "decipercent"},
    {Parameter::Unit::RevolutionsPerMinute, "revolutionsperminute"},
    {Parameter::Unit::Percent, "percent"},
    {Parameter::Unit::Minutes, "minutes"},
    {Parameter::Unit::HertzRes16, "hertzres16"},
    {Parameter::Unit::Volts, "volts"},
};
const Word<Parameter::Access> AccessWords[] = {
    {Parameter::Access::ReadOnly, "readonly"},
    {Parameter::Access::WriteOnly, "writeonly"},
    {Parameter::Access::ReadWrite, "readwrite"},
};

template<class E, std::size_t N> QString wordOf(const Word<E> (&words)[N], E value)
{
    for (const Word<E> &word : words) {
        if (word.value == value)
            return QLatin1String(word.text);
    }
    return QStringLiteral("????");
}

template<class E, std::size_t N> std::optional<E> valueOf(const Word<E> (&words)[N], const QString &text)
{
    for (const Word<E> &word : words) {
        if (text == QLatin1String(word.text))
            return word.value;
    }
    return std::nullopt;
}

// A child holding one word of a table; another word raises the message and keeps the field.
template<class E, std::size_t N>
ElementParser wordParser(const Word<E> (&words)[N], E Parameter::*field, const char *message)
{
    return [&words, field, message](QXmlStreamReader &reader, Parameter &parameter) {
        const std::optional<QString> text = valueText(reader);
        if (!text)
            return;
        if (const std::optional<E> value = valueOf(words, *text))
            parameter.*field = *value;
        else
            reader.raiseError(ParameterXmlStreamer::tr(message));
    };
}

ElementParser flagParser(quint32 flag, const char *message)
{
    return [flag, message](QXmlStreamReader &reader, Parameter &parameter) {
        const std::optional<QString> text = valueText(reader);
        if (!text)
            return;
        if (*text == QLatin1String("true"))
            parameter.setFlag(flag, true);
        else if (*text == QLatin1String("false"))
            parameter.setFlag(flag, false);
        else
            reader.raiseError(ParameterXmlStreamer::tr(message));
    };
}

// The attribute parsers and the children that fill the record alone, built once for every read.
const AttributeParserMap &fixedAttributes()
{
    static const AttributeParserMap attributes = [] {
        AttributeParserMap map;
        map[QStringLiteral("Pid")] = [](const QXmlStreamAttribute &attribute, Parameter &parameter) {
            bool ok = false;
            const quint32 id = prefixedNumber(attribute.value(), &ok);
            parameter.pid.id = ok ? quint16(id) : ParameterXmlStreamer::NoPid;
        };
        map[QStringLiteral("instance")] = [](const QXmlStreamAttribute &attribute, Parameter &parameter) {
            bool ok = false;
            const quint32 written = attribute.value().toUInt(&ok, 10);
            // Files count instances from 1; 0 wraps to an instance the checks refuse.
            parameter.pid.instance = ok ? quint16(written - 1) : 255;
        };
        map[QStringLiteral("Scope")] = [](const QXmlStreamAttribute &attribute, Parameter &parameter) {
            parameter.scope = fromKeyName<Parameter::Scope>(attribute.value().toString());
        };
        return map;
    }();
    return attributes;
}

const ElementParserMap &fixedElements()
{
    static const ElementParserMap elements = [] {
        ElementParserMap map;
        map[QStringLiteral("Name")] = [](QXmlStreamReader &reader, Parameter &parameter) {
            parameter.name = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        };
        map[QStringLiteral("Size")] = [](QXmlStreamReader &reader, Parameter &parameter) {
            const std::optional<QString> text = valueText(reader);
            if (!text)
                return;
            if (const std::optional<quint32> size = nonZeroDecimal(*text))
                parameter.size = quint8(*size);
            else
                reader.raiseError(ParameterXmlStreamer::tr("Bad item size"));
        };
        map[QStringLiteral("Type")] = wordParser(TypeWords, &Parameter::type, QT_TR_NOOP("Bad item type"));
        map[QStringLiteral("Unit")] = wordParser(UnitWords, &Parameter::unit, QT_TR_NOOP("Bad unit"));
        map[QStringLiteral("Access")] =
            wordParser(AccessWords, &Parameter::access, QT_TR_NOOP("Bad item access value"));
        map[QStringLiteral("Visible")] = flagParser(Parameter::Visible, QT_TR_NOOP("Bad item visible value"));
        map[QStringLiteral("Cacheable")] = flagParser(Parameter::Cacheable, QT_TR_NOOP("Bad item cacheable value"));
        map[QStringLiteral("Persistent")] = flagParser(Parameter::Persistent, QT_TR_NOOP("Bad item persistent value"));
        map[QStringLiteral("Custom")] = flagParser(Parameter::Custom, QT_TR_NOOP("Bad item custom value"));
        map[QStringLiteral("Scope")] = [](QXmlStreamReader &reader, Parameter &parameter) {
            const std::optional<QString> text = valueText(reader);
            if (!text)
                return;
            parameter.scope = fromKeyName<Parameter::Scope>(*text);
            if (parameter.scope == Parameter::Scope::Invalid)
                reader.raiseError(ParameterXmlStreamer::tr("Bad scope type"));
        };
        return map;
    }();
    return elements;
}

// A range or default child: its text is kept for the checks and must not be empty.
ElementParser limitParser(QString &text, const char *message)
{
    return [&text, message](QXmlStreamReader &reader, Parameter &) {
        const std::optional<QString> read = valueText(reader);
        if (!read)
            return;
        if (read->isEmpty())
            reader.raiseError(ParameterXmlStreamer::tr(message));
        else
            text = *read;
    };
}

bool isNumeric(Parameter::Type type)
{
    return type == Parameter::Type::UnsignedInt || type == Parameter::Type::SignedInt ||
        type == Parameter::Type::Boolean;
}

// A limit text in the number form of the definition's type (decimal).
std::optional<quint32> limitValue(const QString &text, bool isSigned)
{
    bool ok = false;
    const quint32 value = isSigned ? quint32(text.toInt(&ok, 10)) : text.toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// "0x" and four upper-case hexadecimal digits: 1051 gives 0x041B.
QString upperHexId(quint16 id)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

bool less(quint32 a, quint32 b, bool isSigned)
{
    return isSigned ? qint32(a) < qint32(b) : a < b;
}

} // namespace

QString parameterTypeWord(Parameter::Type type)
{
    return wordOf(TypeWords, type);
}

QString parameterUnitWord(Parameter::Unit unit)
{
    return wordOf(UnitWords, unit);
}

QString parameterAccessWord(Parameter::Access access)
{
    return wordOf(AccessWords, access);
}

ParameterXmlStreamer::ParameterXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour,
                                           Parameter::Scope filter, std::map<quint16, quint32> counts)
    : ZentavoXmlStreamer<Parameter>(streamVersion, unknownElementBehaviour),
      scopeFilter(filter),
      pidCounts(std::move(counts))
{ }

void ParameterXmlStreamer::parse(QXmlStreamReader &reader, Parameter &parameter)
{
    parameter.setFlag(Parameter::Visible, true);
    parseAttributes(reader, parameter, fixedAttributes());

    QString defaultText;
    QString minimumText;
    QString maximumText;
    ElementParserMap elements = fixedElements();
    elements[QStringLiteral("Default")] = limitParser(defaultText, QT_TR_NOOP("Bad item default"));
    elements[QStringLiteral("Minimum")] = limitParser(minimumText, QT_TR_NOOP("Bad item minimum"));
    elements[QStringLiteral("Maximum")] = limitParser(maximumText, QT_TR_NOOP("Bad item maximum"));
    parseElements(reader, parameter, elements);

    const quint16 readId = parameter.pid.id;
    const auto fail = [&](const char *message) {
        reader.raiseError(tr(message).arg(readId).arg(parameter.displayName()));
    };
    if (readId == NoPid) {
        reader.raiseError(tr("Bad PID value"));
        return;
    }
    if (parameter.pid.instance > 255) {
        parameter.pid.id = NoPid;
        reader.raiseError(tr("Bad instance value"));
    }
    if (parameter.scope == Parameter::Scope::Invalid) {
        parameter.pid.id = NoPid;
        reader.raiseError(tr("Unrecognised scope value"));
    } else if (!scopesMatch(scopeFilter, parameter.scope)) {
        parameter.pid.id = NoPid;
        return;
    }
    if (parameter.size == 0) {
        fail(QT_TR_NOOP("item %1 (%2) must have a size"));
        return;
    }

    const bool hasRange = !minimumText.isEmpty() || !maximumText.isEmpty();
    const bool hasDefault = !defaultText.isEmpty();
    const bool bitMask = parameter.unit == Parameter::Unit::BitMask;
    if (!isNumeric(parameter.type)) {
        if (hasRange)
            fail(QT_TR_NOOP("item %1 (%2) has a range specified but is not a numeric type"));
        else if (hasDefault)
            fail(QT_TR_NOOP("item %1 (%2) has a default specified but is not a numeric type"));
        return;
    }
    const bool isSigned = parameter.type == Parameter::Type::SignedInt;
    if (!hasRange) {
        if (!hasDefault)
            return;
        if (bitMask) {
            fail(QT_TR_NOOP("item %1 (%2) has a default specified but is not a numeric type"));
            return;
        }
    } else {
        if (bitMask) {
            fail(QT_TR_NOOP("item %1 (%2) has a range specified but is not a numeric type"));
            return;
        }
        quint32 minimum = parameter.minimum;
        quint32 maximum = parameter.maximum;
        if (!minimumText.isEmpty()) {
            const std::optional<quint32> value = limitValue(minimumText, isSigned);
            if (!value) {
                fail(QT_TR_NOOP("item %1 (%2) has a bad minimum value"));
                return;
            }
            minimum = *value;
        }
        if (!maximumText.isEmpty()) {
            const std::optional<quint32> value = limitValue(maximumText, isSigned);
            if (!value) {
                fail(QT_TR_NOOP("item %1 (%2) has a bad maximum value"));
                return;
            }
            maximum = *value;
        }
        if (less(maximum, minimum, isSigned)) {
            fail(QT_TR_NOOP("item %1 (%2) minimum value is greater than maximum value"));
            return;
        }
        parameter.minimum = minimum;
        parameter.maximum = maximum;
        if (!hasDefault)
            return;
    }
    const std::optional<quint32> value = limitValue(defaultText, isSigned);
    if (!value) {
        fail(QT_TR_NOOP("item %1 (%2) has a bad default value"));
        return;
    }
    if (less(*value, parameter.minimum, isSigned) || less(parameter.maximum, *value, isSigned)) {
        fail(QT_TR_NOOP("item %1 (%2) has a default specified but it is not between the minimum and maximum values"));
        return;
    }
    parameter.defaultValue = *value;
}

void ParameterXmlStreamer::write(QXmlStreamWriter &writer, const Parameter &parameter)
{
    writer.writeStartElement(QStringLiteral("Parameter"));
    const quint16 id = parameter.pid.id;
    writer.writeAttribute(QStringLiteral("Pid"), id <= LastDecimalPid ? QString::number(id) : upperHexId(id));
    const quint32 count = pidCounts[id];
    if (count != 1 || parameter.pid.instance != 0)
        writer.writeAttribute(QStringLiteral("instance"), QString::number(quint32(parameter.pid.instance) + 1));
    if (parameter.scope != Parameter::Scope::All && parameter.scope != Parameter::Scope::Invalid)
        writer.writeAttribute(QStringLiteral("scope"), keyName(parameter.scope).toLower());

    writer.writeTextElement(QStringLiteral("Name"), parameter.untranslatedName());
    writer.writeTextElement(QStringLiteral("Size"), QString::number(parameter.size));
    writer.writeTextElement(QStringLiteral("Type"), parameterTypeWord(parameter.type));
    if (parameter.unit != Parameter::Unit::Dimensionless)
        writer.writeTextElement(QStringLiteral("Unit"), parameterUnitWord(parameter.unit));
    writer.writeTextElement(QStringLiteral("Access"), parameterAccessWord(parameter.access));
    if (parameter.hasFlag(Parameter::Persistent))
        writer.writeTextElement(QStringLiteral("Persistent"), QStringLiteral("true"));
    if (parameter.minimum != 0 || parameter.maximum != 0xFFFFFFFF) {
        // In the number form the reader converts the limits with: signed for signed definitions,
        // unsigned for the others (a maximum above 2^31 - 1 would not read back as a signed number).
        const bool isSigned = parameter.type == Parameter::Type::SignedInt;
        const auto limitText = [isSigned](quint32 value) {
            return isSigned ? QString::number(qint32(value)) : QString::number(value);
        };
        writer.writeTextElement(QStringLiteral("Minimum"), limitText(parameter.minimum));
        writer.writeTextElement(QStringLiteral("Maximum"), limitText(parameter.maximum));
    }
    if (!parameter.hasFlag(Parameter::Visible))
        writer.writeTextElement(QStringLiteral("Visible"), QStringLiteral("false"));
    if (!parameter.hasFlag(Parameter::Cacheable))
        writer.writeTextElement(QStringLiteral("Cacheable"), QStringLiteral("false"));
    if (parameter.hasFlag(Parameter::Custom))
        writer.writeTextElement(QStringLiteral("Custom"), QStringLiteral("true"));
    writer.writeEndElement();
}
