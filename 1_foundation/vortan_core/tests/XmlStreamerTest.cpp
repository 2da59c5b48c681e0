/*
 * Exercises XmlStreamer by loading small in-memory documents and checking what is reported and
 * what was read. Two streamers, one nested in the other, map attribute and element names to
 * parsers that fill plain structs. The load helper runs a fresh streamer over a buffer and gathers
 * the result, the message, the sample and the stream version in one struct. A table of rule cases
 * drives most checks through that helper, while separate tests cover a foreign member parser, a
 * save and load round trip, root name search and entities.
 */
#include "vortan_core/XmlStreamer.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The element type of the collection and the target of the sub-streamer. The name comes from a
// child element and the level from an attribute, so one item exercises both kinds of parser.
struct Item
{
    QString name;
    unsigned char level = 0;
};

// The target of the tests' loads. Its defaults matter, because several cases prove that something
// was not read by finding the default still in place.
struct Sample
{
    QString text;
    bool flag = false;
    SoftwareVersion version;
    // An 8-bit number rather than a character: the attribute '3' must give 3, not the code of the
    // digit.
    unsigned char byte = 0;
    QString label;
    // Kept apart from version because the document uses the name "Version" both for an attribute
    // and for an element, and each must reach its own target.
    SoftwareVersion attributeVersion;
    std::vector<Item> items;
    Item single;
    // A sum of stream versions, not a count: parseMember adds the streamer's version each time it
    // runs.
    int members = 0;
    // Incremented at the start of every parse, so it tells how often the streamer was run on this
    // same object.
    int parses = 0;
};

// An element with the attribute "Level" and the text element "Name".
class ItemStreamer : public XmlStreamer<Item>
{
public:
    explicit ItemStreamer(quint32 version) : XmlStreamer<Item>(version) { }

    void parse(QXmlStreamReader &reader, Item &item) override
    {
        // The parsers are bound to the fields of this particular item, so the maps are built anew
        // in each call and must not outlive it.
        AttributeParserMap attributes;
        attributes[QStringLiteral("Level")] = makeAttributeParser(item.level);
        // Attributes come first: they belong to the start tag the reader stands on, and
        // parseElements moves the reader past it.
        parseAttributes(reader, item, attributes);
        ElementParserMap elements;
        elements[QStringLiteral("Name")] = makeElementParser(item.name);
        parseElements(reader, item, elements);
    }

    void write(QXmlStreamWriter &writer, const Item &item) override
    {
        writer.writeStartElement(QStringLiteral("Item"));
        // The unsigned char is promoted to int here, so level 2 is written as the digit "2" and
        // not as a control character.
        writer.writeAttribute(QStringLiteral("Level"), QString::number(item.level));
        writer.writeTextElement(QStringLiteral("Name"), item.name);
        writer.writeEndElement();
    }
};

// Registers one parser of each kind the framework offers, so a rule case only needs a document
// that names the right element. The default version 7 differs from the versions in the test
// documents, which shows that a load replaces it; without an instruction the cases expect 0, not
// 7.
class SampleStreamer : public XmlStreamer<Sample>
{
public:
    explicit SampleStreamer(quint32 version = 7) : XmlStreamer<Sample>(version) { }

    // Runs once for each matching root element, on the same sample, so values from a later run
    // overwrite scalars and add to collections and counters.
    void parse(QXmlStreamReader &reader, Sample &sample) override
    {
        ++sample.parses;
        seenVersion = streamVersion;
        AttributeParserMap attributes;
        // Out-of-range numbers are not treated alike: the cases expect 300 to be narrowed to 300 -
        // 256 = 44, while -1 is an error that leaves the field at 0.
        attributes[QStringLiteral("Byte")] = makeAttributeParser(sample.byte);
        attributes[QStringLiteral("Label")] = makeAttributeParser(sample.label);
        attributes[QStringLiteral("Version")] = makeAttributeParser(sample.attributeVersion);
        parseAttributes(reader, sample, attributes);

        ElementParserMap elements;
        elements[QStringLiteral("Text")] = makeElementParser(sample.text);
        // The flag is read as a number, so "1" and "2" both give true and the word "true" is an
        // error.
        elements[QStringLiteral("Flag")] = makeElementParser(sample.flag);
        elements[QStringLiteral("Version")] = makeElementParser(sample.version);
        // Each "Item" child is parsed into an item of its own and then moved into the vector by
        // the lambda. The nested streamer takes over the stream version, which is already known
        // here because the instruction precedes the root.
        elements[QStringLiteral("Items")] = makeCollectionParser(
            ItemStreamer(streamVersion), [](Sample &s, Item &&item) { s.items.push_back(std::move(item)); },
            QStringLiteral("Item"));
        // Unlike the collection parser, this one has a fixed target: the element itself is the
        // item, and its attributes and children go straight into sample.single.
        elements[QStringLiteral("Single")] = makeSubstreamer(ItemStreamer(streamVersion), sample.single);
        // Wraps a member function, so the parser can use the state of the streamer that runs it.
        // That streamer must be of the class that owns the member; the WrongMember test covers the
        // other case.
        elements[QStringLiteral("Member")] = makeMemberParser(&SampleStreamer::parseMember);
        // Lets a case check that an exception leaving a parser becomes a failed load with the
        // exception's text in the message.
        elements[QStringLiteral("Throw")] = [](QXmlStreamReader &, Sample &) {
            throw std::runtime_error("parser gave up");
        };
        elements[QStringLiteral("Cast")] = makeMemberParser(&SampleStreamer::parseMember);
        // A registered name without a callable behind it. This is different from an unknown name,
        // which is skipped: the load must fail.
        elements[QStringLiteral("Empty")] = ElementParser();
        parseElements(reader, sample, elements);
    }

    // Leaves out Single and the Version attribute, so a saved sample does not bring those two
    // fields back.
    void write(QXmlStreamWriter &writer, const Sample &sample) override
    {
        writer.writeStartElement(QStringLiteral("Sample"));
        writer.writeAttribute(QStringLiteral("Byte"), QString::number(sample.byte));
        writer.writeAttribute(QStringLiteral("Label"), sample.label);
        writer.writeTextElement(QStringLiteral("Text"), sample.text);
        // Written as a digit because the reading side rejects the words "true" and "false".
        writer.writeTextElement(QStringLiteral("Flag"), sample.flag ? QStringLiteral("1") : QStringLiteral("0"));
        writer.writeTextElement(QStringLiteral("Version"), sample.version.toString(true));
        writer.writeStartElement(QStringLiteral("Items"));
        for (const Item &item : sample.items)
            ItemStreamer(streamVersion).write(writer, item);
        writer.writeEndElement();
        writer.writeEndElement();
    }

    void parseMember(QXmlStreamReader &reader, Sample &sample)
    {
        // Makes the streamer's state visible in the sample: two members in a stream of version 12
        // give 12 + 12 = 24.
        sample.members += int(streamVersion);
        // The parser has to consume its element up to the end tag, so that the caller goes on with
        // the next sibling.
        reader.skipCurrentElement();
    }

    quint32 seenVersion = 0xFFFFFFFF;
};

// Everything a test may want to look at after a load, copied out because the streamer and the
// buffer are gone by then.
struct Loaded
{
    bool ok = false;
    QString message;
    Sample sample;
    quint32 version = 0;
};

// Uses a new streamer and a new sample for each call, so no state passes from one document to the
// next. A null root name parses the document element; otherwise elements of that name are sought
// below it.
Loaded load(const QByteArray &document, const QString &rootName = QString())
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    SampleStreamer streamer;
    Loaded loaded;
    const auto [ok, message] = streamer.load(&buffer, loaded.sample, rootName);
    loaded.ok = ok;
    loaded.message = message;
    // Taken after the load, which sets it from the document.
    loaded.version = streamer.streamVersion;
    return loaded;
}

// Puts the prolog between the XML declaration and the root, where the stream version instruction
// is expected. An empty prolog leaves a blank line there, giving a document without a version.
QByteArray document(const QByteArray &body, const QByteArray &prolog = "<?StreamVersion 12?>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog + "\n" + body;
}

// The framework's rules, one document each: what the load reports and what it read.
struct RuleCase
{
    // Shown in the failure trace, since all cases run inside one test.
    const char *name;
    QByteArray document;
    bool ok;
    QString message; // compared when not null
    // May be null when the result and the message say enough.
    std::function<void(const Loaded &)> check;
};

// To add a rule, add a row: a document, the expected result, the exact message or a null string,
// and an optional check. A failing row with a null message should test the message in its check,
// as otherwise any error would satisfy it.
std::vector<RuleCase> ruleCases()
{
    return {
        {"names match in any case", document("<sample bYtE='3' LABEL='x'><TEXT> a b </TEXT><fLaG>1</fLaG></sample>"),
         true, QString(),
         [](const Loaded &l) {
             EXPECT_EQ(l.sample.byte, 3);
             EXPECT_EQ(l.sample.label, "x");
             // The surrounding spaces are part of the value; text is not trimmed.
             EXPECT_EQ(l.sample.text, " a b ");
             EXPECT_TRUE(l.sample.flag);
         }},
        {"stream version read before the root", document("<Sample/>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.version, 12u); }},
        {"stream version missing", document("<Sample/>", ""), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.version, 0u); }},
        {"stream version not a number", document("<Sample/>", "<?StreamVersion twelve?>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.version, 0u); }},
        {"instruction target in another case ignored", document("<Sample/>", "<?streamversion 9?>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.version, 0u); }},
        {"last of several instructions counts", document("<Sample/>", "<?StreamVersion 3?><?StreamVersion 4?>"), true,
         QString(), [](const Loaded &l) { EXPECT_EQ(l.version, 4u); }},
        {"instruction after a comment not examined",
         document("<Sample/>", "<?StreamVersion 3?><!-- c --><?StreamVersion 4?>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.version, 3u); }},
        {"repeated scalar: last wins", document("<Sample><Text>a</Text><Text>b</Text></Sample>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.sample.text, "b"); }},
        {"unknown elements skipped with children, unknown attributes ignored",
         document("<Sample Other='1'><Unknown><Text>inner</Text></Unknown><Text>outer</Text></Sample>"), true,
         QString(),
         [](const Loaded &l) {
             // Had the children of Unknown been visited, its Text would have been read too; the
             // later outer Text alone would then hide it, so the skipping shows only in the final
             // value.
             EXPECT_EQ(l.sample.text, "outer");
             EXPECT_EQ(l.sample.label, QString());
         }},
        {"\"true\" fails as a 0/1 bool", document("<Sample><Flag>true</Flag><Text>after</Text></Sample>"), false,
         "Invalid element Flag got: true",
         [](const Loaded &l) {
             EXPECT_FALSE(l.sample.flag);
             EXPECT_EQ(l.sample.text, QString()) << "no element is read after the first error";
         }},
        {"a bool of 2 is true", document("<Sample><Flag>2</Flag></Sample>"), true, QString(),
         [](const Loaded &l) { EXPECT_TRUE(l.sample.flag); }},
        {"an 8-bit value of 300 gives 44", document("<Sample Byte='300'/>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.sample.byte, 44); }},
        {"an 8-bit value of -1 fails, the other attributes are still read",
         document("<Sample Byte='-1' Label='kept'/>"), false, "Invalid attribute Byte in  got: -1",
         [](const Loaded &l) {
             // The failed conversion leaves the default, and the Label after it is read all the
             // same: an attribute error does not stop the remaining attributes, whereas an element
             // error stops the elements.
             EXPECT_EQ(l.sample.byte, 0);
             EXPECT_EQ(l.sample.label, "kept");
         }},
        {"an 8-bit letter fails with the name of the last element met",
         document("<Sample><Items><Item Level='x'/></Items></Sample>"), false, "Invalid attribute Level in  got: x",
         [](const Loaded &l) { ASSERT_EQ(l.sample.items.size(), 1u) << "an item is added even when it failed"; }},
        {"a text element with a child fails with the reader's message", document("<Sample><Text>a<b/></Text></Sample>"),
         false, "Expected character data.", nullptr},
        {"versions in elements and attributes",
         document("<Sample Version='1.2.3 RC1'><Version>4.5 BETA2</Version></Sample>"), true, QString(),
         [](const Loaded &l) {
             EXPECT_EQ(l.sample.attributeVersion, SoftwareVersion(1, 2, 3, 0x41));
             // The part missing from "4.5" counts as 0.
             EXPECT_EQ(l.sample.version, SoftwareVersion(4, 5, 0, 0x82));
         }},
        {"collection items accumulate, other children skipped",
         document("<Sample><Items><Item Level='1'><Name>a</Name></Item><Junk/><ITEM><name>b</name></ITEM></Items>"
                  "<Items><Item/></Items></Sample>"),
         true, QString(),
         [](const Loaded &l) {
             // Two come from the first Items element, where Junk is skipped and ITEM matches
             // despite its case, and one from the second, which appends instead of starting over.
             ASSERT_EQ(l.sample.items.size(), 3u);
             EXPECT_EQ(l.sample.items[0].name, "a");
             EXPECT_EQ(l.sample.items[0].level, 1);
             EXPECT_EQ(l.sample.items[1].name, "b");
         }},
        {"a sub-streamer fills its fixed target",
         document("<Sample><Single Level='9'><Name>s</Name></Single></Sample>"), true, QString(),
         [](const Loaded &l) {
             EXPECT_EQ(l.sample.single.level, 9);
             EXPECT_EQ(l.sample.single.name, "s");
         }},
        {"a member parser sees the streamer's state", document("<Sample><Member/><member/></Sample>"), true, QString(),
         [](const Loaded &l) { EXPECT_EQ(l.sample.members, 24); }},
        {"an empty file fails with the line", QByteArray(), false, QString(),
         [](const Loaded &l) { EXPECT_TRUE(l.message.startsWith("Error near line 1: ")) << l.message.toStdString(); }},
        {"an unclosed root fails without a line", document("<Sample><Text>a</Text>"), false, QString(),
         [](const Loaded &l) {
             EXPECT_FALSE(l.message.isEmpty());
             EXPECT_FALSE(l.message.startsWith("Error near line")) << l.message.toStdString();
             // What was read before the document broke off stays in the sample, so a failed load
             // can leave it partly filled.
             EXPECT_EQ(l.sample.text, "a");
         }},
        {"content after the root is not read", document("<Sample><Text>a</Text></Sample><Second/>junk <"), true,
         QString(), [](const Loaded &l) { EXPECT_EQ(l.sample.text, "a"); }},
        {"a parser's exception fails the load", document("<Sample><Throw/></Sample>"), false,
         "Internal error while reading: parser gave up", nullptr},
        {"an empty map entry fails the load", document("<Sample><Empty/></Sample>"), false, QString(),
         [](const Loaded &l) { EXPECT_TRUE(l.message.startsWith("Internal error while reading: ")); }},
    };
}

TEST(XmlStreamerTest, FollowsTheReadingRules)
{
    for (const RuleCase &rule : ruleCases()) {
        SCOPED_TRACE(rule.name);
        const Loaded loaded = load(rule.document);
        EXPECT_EQ(loaded.ok, rule.ok) << loaded.message.toStdString();
        // Null means "do not compare", which is not the same as an empty string: that would be
        // compared.
        if (!rule.message.isNull()) {
            EXPECT_EQ(loaded.message, rule.message);
        }
        // Success has to come with an empty message, whatever the row says about the message.
        if (rule.ok) {
            EXPECT_TRUE(loaded.message.isEmpty());
        }
        if (rule.check)
            rule.check(loaded);
    }
}

// Registers a member of SampleStreamer in a streamer that is not one. The mismatch cannot be seen
// until the parser runs, and it must then surface as a failed load and not as a call on the wrong
// object.
TEST(XmlStreamerTest, MemberParserOfAnotherClassFailsTheLoad)
{
    class WrongMember : public XmlStreamer<Sample>
    {
    public:
        WrongMember() : XmlStreamer<Sample>(1) { }
        void parse(QXmlStreamReader &reader, Sample &sample) override
        {
            ElementParserMap elements;
            elements[QStringLiteral("Member")] = makeMemberParser(&SampleStreamer::parseMember);
            parseElements(reader, sample, elements);
        }
        void write(QXmlStreamWriter &, const Sample &) override { }
    };
    QBuffer buffer;
    buffer.setData(document("<Sample><Member/></Sample>"));
    buffer.open(QIODevice::ReadOnly);
    Sample sample;
    WrongMember streamer;
    const auto [ok, message] = streamer.load(&buffer, sample);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith("Internal error while reading: ")) << message.toStdString();
}

// Checks the written bytes first and then the values read back, so that an error made alike in
// both directions still shows in the frame.
TEST(XmlStreamerTest, SaveWritesTheFrameAndLoadReadsItBack)
{
    Sample sample;
    // Above 127, so a signed 8-bit conversion on either side would change it.
    sample.byte = 200;
    // The markup characters must be escaped on writing and restored on reading.
    sample.label = QStringLiteral("label <&>");
    sample.text = QStringLiteral("  spaced text  ");
    sample.flag = true;
    sample.version = SoftwareVersion(3, 1, 4, 0xC2);
    sample.items = {{QStringLiteral("first"), 1}, {QStringLiteral("second"), 2}};

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Neither the default 7 nor the 12 of the other documents, so the 42 found later can only come
    // from the saved stream.
    SampleStreamer writer(42);
    ASSERT_TRUE(writer.save(&buffer, sample));
    const QByteArray written = buffer.data();
    // The space after the root's name is part of the check: the attributes follow in the same tag.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<?StreamVersion 42?>\n<Sample "))
        << written.toStdString();
    EXPECT_TRUE(written.contains("\n    <Text>")) << "four-space indentation";

    const Loaded loaded = load(written);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(loaded.version, 42u);
    EXPECT_EQ(loaded.sample.byte, sample.byte);
    EXPECT_EQ(loaded.sample.label, sample.label);
    EXPECT_EQ(loaded.sample.text, sample.text);
    EXPECT_EQ(loaded.sample.flag, sample.flag);
    EXPECT_EQ(loaded.sample.version, sample.version);
    ASSERT_EQ(loaded.sample.items.size(), 2u);
    EXPECT_EQ(loaded.sample.items[1].name, "second");
    EXPECT_EQ(loaded.sample.items[1].level, 2);
}

// With a root name the document element is passed over even when its own name matches, and matches
// at any depth below it are parsed in document order into one sample.
TEST(XmlStreamerTest, RootNameIsSoughtBelowTheDocumentElement)
{
    const QByteArray doc = document("<Sample><Text>root</Text><Wrapper><Deeper><sample><Text>first</Text></sample>"
                                    "</Deeper></Wrapper><Sample><Text>second</Text></Sample></Sample>");
    const Loaded loaded = load(doc, QStringLiteral("SAMPLE"));
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(loaded.sample.parses, 2) << "every element of the name is parsed, the document element is not";
    // The deeper element is parsed first and its text is then overwritten by the later one.
    EXPECT_EQ(loaded.sample.text, "second");

    // Finding no element of the name is not an error; the sample is just left untouched.
    const Loaded none = load(document("<Sample><Text>root</Text></Sample>"), QStringLiteral("Missing"));
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.sample.parses, 0);
}

// What the reader under the framework does with entities: an external entity is never fetched
// (it expands to nothing), and nested expansion stops at Qt's expansion limit with an error.
TEST(XmlStreamerTest, EntitiesAreNotFetchedAndExpansionIsBounded)
{
    const Loaded external = load("<?xml version=\"1.0\"?>\n<!DOCTYPE Sample [<!ENTITY secret SYSTEM "
                                 "\"file:///etc/hostname\">]>\n<?StreamVersion 1?>\n"
                                 "<Sample><Text>[&secret;]</Text></Sample>");
    EXPECT_TRUE(external.ok) << external.message.toStdString();
    // The brackets show that the text around the entity is kept, so the empty middle is the
    // entity's expansion and not a lost element.
    EXPECT_EQ(external.sample.text, "[]");

    // Each level refers ten times to the one below. With 10 characters in e0, e1 stands for 100
    // and e9 for 10,000,000,000.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Sample [<!ENTITY e0 \"aaaaaaaaaa\">";
    for (int level = 1; level <= 9; ++level) {
        bomb += QStringLiteral("<!ENTITY e%1 \"").arg(level).toLatin1();
        for (int i = 0; i < 10; ++i)
            bomb += QStringLiteral("&e%1;").arg(level - 1).toLatin1();
        bomb += "\">";
    }
    bomb += "]>\n<Sample><Text>&e9;</Text></Sample>";
    const Loaded expanded = load(bomb);
    EXPECT_FALSE(expanded.ok);
    EXPECT_FALSE(expanded.message.isEmpty());
    // Far below the full expansion, so the reader must have stopped early and not merely failed at
    // the end.
    EXPECT_LT(expanded.sample.text.size(), 1000000);
}

} // namespace
