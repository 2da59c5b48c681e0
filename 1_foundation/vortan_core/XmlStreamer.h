#pragma once
// The frame of every XML file of the system: for each value type T stored as XML a streamer class
// (derived from XmlStreamer<T>) parses a T from a QXmlStreamReader and writes one to a
// QXmlStreamWriter. The framework puts the document around both directions and dispatches child
// elements and attributes by name to parsers.
//
// Document frame: the XML declaration (version 1.0, UTF-8, standalone), a processing instruction
// "StreamVersion" holding the stream version in decimal, then one document element. `load` reads
// the version back first (0 when the instruction is missing or its data is not a number), so that
// `parse` can follow older layouts; nested streamers are made with the parent's version.
//
// Reading rules: element and attribute names match without regard to case (the maps are ordered
// by Vortan::OrdererCaseInsensitive), value words are the concrete streamer's business. Unknown
// elements are handled by `unknownElementBehaviour` (the QXmlStreamReader::ReadElementTextBehaviour
// values 0 to 2, or DescendIntoUnknownElements), unknown attributes are ignored. A failure is
// raised on the reader (QXmlStreamReader::raiseError, a later one replacing an earlier one); the
// dispatch loops stop at the first error, and `load` returns it as its one message. Attribute
// parsers may throw a QString instead, which `parseAttributes` raises on the reader. Any other
// exception thrown by a parser ends the load with a failure as well: `load` never throws.
//
// Parsers made by the factories below capture their targets and this streamer by reference: they
// are made by `parse` for the object being filled and must not outlive that call.
//
// A streamer, its reader or writer and its parsers belong to one thread for one load or save; the
// framework has no shared state. A streamer is a value: nested streamers are copied into the
// parsers that use them. It has no virtual destructor and is never deleted through the base.

#include "vortan_core/BoundMemberFunc.h"
#include "vortan_core/OrdererCaseInsensitive.h"
#include "vortan_core/SoftwareVersion.h"

#include <QIODevice>
#include <QString>
#include <QXmlStreamAttribute>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <map>
#include <typeinfo>
#include <utility>

namespace XmlStreamerTexts {

// "Error near line %1: " (translated in the context "QObject") followed by the reader's text.
QString errorNearLine(qint64 line, const QString &readerText);
// "Invalid element <name> got: <text>".
QString invalidElement(const QString &elementName, const QString &text);
// "Invalid attribute <name> in <element> got: <value>".
QString invalidAttribute(const QString &attributeName, const QString &elementName, const QString &value);
// The message of an exception that a parser let through: "Internal error while reading: %1"
// (context "QObject") with the exception's text.
QString internalError(const QString &what);

} // namespace XmlStreamerTexts

template<class T> class XmlStreamer
{
public:
    using type = T;
    using ElementParser = std::function<void(QXmlStreamReader &, T &)>;
    using AttributeParser = std::function<void(const QXmlStreamAttribute &, T &)>;
    using ElementParserMap = std::map<QString, ElementParser, Vortan::OrdererCaseInsensitive>;
    using AttributeParserMap = std::map<QString, AttributeParser, Vortan::OrdererCaseInsensitive>;

    // Beyond the three QXmlStreamReader behaviours: an unknown element's children are dispatched
    // with the same map (used to find a named element at any depth).
    static constexpr quint32 DescendIntoUnknownElements = 3;

    // Reads the element on whose start element the reader stands (its attributes and children)
    // into the value; returns on that element's end element, or with the reader failed.
    virtual void parse(QXmlStreamReader &reader, T &value) = 0;
    // Writes the value as its element.
    virtual void write(QXmlStreamWriter &writer, const T &value) = 0;

    // Reads a whole document from a device open for reading. With a null rootName the document
    // element is parsed whatever its name; otherwise every element of that name below it (not the
    // document element itself) is parsed, in document order. Returns (true, empty) on success,
    // else (false, the message).
    std::pair<bool, QString> load(QIODevice *device, T &value, const QString &rootName = QString())
    {
        QXmlStreamReader reader(device);
        streamVersion = 0;
        while (!reader.isStartElement() && !reader.isProcessingInstruction()) {
            if (reader.hasError())
                return {false, XmlStreamerTexts::errorNearLine(reader.lineNumber(), reader.errorString())};
            reader.readNext();
        }
        // Only the instructions that directly follow the prolog are looked at; the last
        // "StreamVersion" among them counts.
        while (reader.isProcessingInstruction()) {
            if (reader.processingInstructionTarget() == QLatin1String("StreamVersion"))
                streamVersion = reader.processingInstructionData().toUInt(); // 0 when not a number
            reader.readNext();
        }
        if (!reader.isStartElement())
            reader.readNextStartElement();

        try {
            if (rootName.isNull()) {
                parse(reader, value);
            } else {
                const quint32 behaviour = unknownElementBehaviour;
                unknownElementBehaviour = DescendIntoUnknownElements;
                ElementParserMap parsers;
                parsers[rootName] = [this, behaviour](QXmlStreamReader &r, T &v) {
                    unknownElementBehaviour = behaviour;
                    parse(r, v);
                };
                parseElements(reader, value, parsers);
            }
        } catch (const QString &text) {
            return {false, text};
        } catch (const std::exception &error) {
            return {false, XmlStreamerTexts::internalError(QString::fromLocal8Bit(error.what()))};
        } catch (...) {
            return {false, XmlStreamerTexts::internalError(QStringLiteral("unknown exception"))};
        }
        if (reader.hasError())
            return {false, reader.errorString()};
        return {true, QString()};
    }

    // Writes the whole document to a device open for writing; true when the writer reported no
    // error (an exception of `write` counts as an error).
    bool save(QIODevice *device, const T &value)
    {
        QXmlStreamWriter writer(device);
        writer.setCodec("UTF-8");
        writer.setAutoFormatting(true);
        writer.writeStartDocument(QStringLiteral("1.0"), true);
        writer.writeProcessingInstruction(QStringLiteral("StreamVersion"), QString::number(streamVersion));
        try {
            write(writer, value);
        } catch (...) {
            return false;
        }
        writer.writeEndDocument();
        return !writer.hasError();
    }

    // Dispatches the child elements of the element on whose start element the reader stands;
    // returns on its end element or at the first error.
    void parseElements(QXmlStreamReader &reader, T &value, const ElementParserMap &parsers)
    {
        for (;;) {
            if (reader.hasError() || !reader.readNextStartElement())
                return;
            currentElementName = reader.name().toString();
            const auto found = parsers.find(currentElementName);
            if (found != parsers.end()) {
                found->second(reader, value); // an empty entry throws std::bad_function_call
                continue;
            }
            quint32 behaviour = unknownElementBehaviour;
            if (behaviour == DescendIntoUnknownElements) {
                parseElements(reader, value, parsers);
                behaviour = QXmlStreamReader::SkipChildElements;
            }
            // After a descent the reader stands on the end element and nothing more is read.
            reader.readElementText(QXmlStreamReader::ReadElementTextBehaviour(behaviour));
        }
    }

    // Dispatches the attributes of the start element on which the reader stands, in document
    // order; a QString thrown by a parser is raised on the reader and the next attribute is read.
    void parseAttributes(QXmlStreamReader &reader, T &value, const AttributeParserMap &parsers)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            currentAttributeName = attribute.name().toString();
            const auto found = parsers.find(currentAttributeName);
            if (found == parsers.end())
                continue;
            try {
                found->second(attribute, value);
            } catch (const QString &text) {
                reader.raiseError(text);
            }
        }
    }

    // The element's text as it is, whitespace included.
    ElementParser makeElementParser(QString &target)
    {
        return [&target](QXmlStreamReader &reader, T &) {
            target = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        };
    }

    // An unsigned decimal number, true when not 0; other text makes the target false and fails.
    ElementParser makeElementParser(bool &target)
    {
        return [this, &target](QXmlStreamReader &reader, T &) {
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                return;
            bool ok = false;
            const qulonglong number = text.toULongLong(&ok, 10);
            if (!ok) {
                target = false;
                reader.raiseError(XmlStreamerTexts::invalidElement(currentElementName, text));
                return;
            }
            target = number != 0;
        };
    }

    // SoftwareVersion::fromString of the text; never fails.
    ElementParser makeElementParser(SoftwareVersion &target)
    {
        return [&target](QXmlStreamReader &reader, T &) {
            target = SoftwareVersion::fromString(reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
        };
    }

    // An unsigned decimal number of which the low 8 bits are kept (300 gives 44); other text makes
    // the target 0 and fails with the "Invalid attribute" text.
    AttributeParser makeAttributeParser(unsigned char &target)
    {
        return [this, &target](const QXmlStreamAttribute &attribute, T &) {
            bool ok = false;
            const qulonglong number = attribute.value().toULongLong(&ok, 10);
            if (!ok) {
                target = 0;
                throw XmlStreamerTexts::invalidAttribute(currentAttributeName, currentElementName,
                                                         attribute.value().toString());
            }
            target = static_cast<unsigned char>(number);
        };
    }

    AttributeParser makeAttributeParser(QString &target)
    {
        return [&target](const QXmlStreamAttribute &attribute, T &) { target = attribute.value().toString(); };
    }

    AttributeParser makeAttributeParser(SoftwareVersion &target)
    {
        return [&target](const QXmlStreamAttribute &attribute, T &) {
            target = SoftwareVersion::fromString(attribute.value().toString());
        };
    }

    // Parses the element with (a copy of) the nested streamer into the part of the value that
    // `member` returns.
    template<class S> static ElementParser makeSubstreamer(S streamer, std::function<typename S::type &(T &)> member)
    {
        return [streamer = std::move(streamer), member = std::move(member)](
                   QXmlStreamReader &reader, T &value) mutable { streamer.parse(reader, member(value)); };
    }

    // Parses the element with (a copy of) the nested streamer into a fixed target.
    template<class S> static ElementParser makeSubstreamer(S streamer, typename S::type &target)
    {
        return [streamer = std::move(streamer), &target](QXmlStreamReader &reader, T &) mutable {
            streamer.parse(reader, target);
        };
    }

    // Reads one default-constructed item with the nested streamer and hands it to `add`, also
    // when the reader failed while it was read.
    template<class S, class F> static ElementParser makeCollectionElementParser(S streamer, F add)
    {
        return [streamer = std::move(streamer), add = std::move(add)](QXmlStreamReader &reader, T &value) mutable {
            typename S::type item{};
            streamer.parse(reader, item);
            add(value, std::move(item));
        };
    }

    // A container element whose children named itemName are items of the nested streamer; its
    // other children are handled by this streamer's unknownElementBehaviour.
    template<class S, class F> ElementParser makeCollectionParser(S streamer, F add, const QString &itemName)
    {
        ElementParserMap items;
        items[itemName] = makeCollectionElementParser(std::move(streamer), std::move(add));
        return [this, items = std::move(items)](QXmlStreamReader &reader, T &value) {
            parseElements(reader, value, items);
        };
    }

    // A member function of the concrete streamer D, bound to this streamer so that it sees the
    // streamer's own state. Throws std::bad_cast when this streamer is not a D.
    template<class D> ElementParser makeMemberParser(void (D::*member)(QXmlStreamReader &, T &))
    {
        return Vortan::Detail::BoundMemberFunc<D, void, QXmlStreamReader &, T &>(member, concrete<D>());
    }

    template<class D> AttributeParser makeMemberParser(void (D::*member)(const QXmlStreamAttribute &, T &))
    {
        return Vortan::Detail::BoundMemberFunc<D, void, const QXmlStreamAttribute &, T &>(member, concrete<D>());
    }

    // The version being written, or while loading the version of the document (0 before its
    // instruction was read).
    quint32 streamVersion;
    // How parseElements passes over an element without a parser (see above).
    quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements;
    // The element that this streamer's parseElements met last; null before the first.
    QString currentElementName;
    // The attribute that this streamer's parseAttributes met last.
    QString currentAttributeName;

protected:
    explicit XmlStreamer(quint32 version) : streamVersion(version) { }
    XmlStreamer(const XmlStreamer &) = default;
    XmlStreamer(XmlStreamer &&) = default;
    XmlStreamer &operator=(const XmlStreamer &) = default;
    XmlStreamer &operator=(XmlStreamer &&) = default;
    ~XmlStreamer() = default;

private:
    template<class D> D *concrete()
    {
        D *self = dynamic_cast<D *>(this);
        if (!self)
            throw std::bad_cast();
        return self;
    }
};
