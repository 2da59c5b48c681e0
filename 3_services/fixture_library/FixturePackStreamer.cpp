/*
 * Reads a pack manifest into a FixturePack and writes one back. parse takes the root attribute,
 * then sends the three sections to member parsers that all fill the same pack, each with a tag map
 * of its own. Once the sections are in, missing tool versions are filled from the pack version if
 * backFillsToolVersions says so. write emits the sections in a fixed order, with the identity
 * ahead of the issue letter, because reading the letter can depend on the identity already held.
 */
#include "fixture_library/FixturePackStreamer.h"

#include "fixture_library/FileEntryStreamer.h"
#include "fixture_library/FixtureEntryStreamer.h"
#include "fixture_library/FixturePackIdStreamer.h"

#include <QLocale>

namespace {

// The position of a letter is its issue number, A being 0 and Z 25, so 26 is the first number
// without a letter.
const QString IssueLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Kind and number are not looked at: a 0.0.0 of any kind counts as a tool version that was not
// given.
bool hasNoNumber(const SoftwareVersion &version)
{
    return version.major == 0 && version.minor == 0 && version.patch == 0;
}

} // namespace

FixturePackStreamer::FixturePackStreamer(quint32 streamVersion) : ZentavoXmlStreamer<FixturePack>(streamVersion) { }

// The tests run from the oldest version up, and each settles one range: everything below 3.5.0,
// all of 3.5.0, then some kinds of 3.5.1 and 3.6.0. So 3.4.9 and 3.5.1 Beta 2 give true, while
// 3.5.1 Beta 3 and 3.6.0 Debug 20 give false.
bool FixturePackStreamer::backFillsToolVersions(const SoftwareVersion &v)
{
    using Kind = SoftwareVersion::Kind;
    if (v.major < 3 || (v.major == 3 && v.minor < 5))
        return true;
    if (v.major == 3 && v.minor == 5 && v.patch == 0)
        return true;
    if (v.major == 3 && v.minor == 5 && v.patch == 1)
        return v.kind() == Kind::Debug || (v.kind() == Kind::Beta && v.number() <= 2);
    if (v.major == 3 && v.minor == 6 && v.patch == 0)
        return v.kind() == Kind::Debug && v.number() >= 1 && v.number() <= 19;
    return false;
}

void FixturePackStreamer::parse(QXmlStreamReader &reader, FixturePack &pack)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("FormatVersion")] = [](const QXmlStreamAttribute &attribute, FixturePack &p) {
        p.formatVersion = quint16(attribute.value().toUInt(nullptr, 10));
    };
    parseAttributes(reader, pack, attributes);

    ElementParserMap elements;
    elements[QStringLiteral("MetaData")] = makeMemberParser(&FixturePackStreamer::parseMetadata);
    elements[QStringLiteral("FileList")] = makeMemberParser(&FixturePackStreamer::parseFileList);
    elements[QStringLiteral("FixtureList")] = makeMemberParser(&FixturePackStreamer::parseFixtureList);
    parseElements(reader, pack, elements);

    // Waits until all elements are read, because the identity comes from MetaData while the
    // entries to fill come from the two lists, and the tag map sets no order among them.
    const SoftwareVersion packVersion = pack.id.softwareVersion();
    if (!backFillsToolVersions(packVersion))
        return;
    for (auto &[key, entry] : pack.fixtures) {
        if (hasNoNumber(entry.toolVersion))
            entry.toolVersion = packVersion;
    }
    // The tool version is not part of the set's order, so entries can be changed in place.
    std::set<FixturePack::FileEntry> files;
    // Elements of a std::set are const, so each entry is copied, filled and put into a new set
    // that then replaces the old one.
    for (FixturePack::FileEntry entry : pack.files) {
        if (hasNoNumber(entry.toolVersion))
            entry.toolVersion = packVersion;
        // The old set is walked in its own order, so the end is the right place for each copy and
        // the hint spares a search.
        files.insert(files.end(), entry);
    }
    pack.files = std::move(files);
}

void FixturePackStreamer::parseMetadata(QXmlStreamReader &reader, FixturePack &pack)
{
    const quint32 version = streamVersion;
    ElementParserMap elements;
    elements[QStringLiteral("PackId")] = makeSubstreamer(FixturePackIdStreamer(version), pack.id);
    elements[QStringLiteral("Name")] = makeElementParser(pack.name);
    elements[QStringLiteral("Author")] = makeElementParser(pack.author);
    elements[QStringLiteral("CreationNote")] = makeElementParser(pack.creationNote);
    elements[QStringLiteral("BuiltIn")] = [](QXmlStreamReader &r, FixturePack &p) {
        // Exact match: "True" or "1" gives false.
        p.builtIn = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement) == QLatin1String("true");
    };
    // "#" is written for every issue from 26 on, whose number the "PackId" before it holds: it
    // keeps that number, so that such a pack reads back as the pack that was written.
    elements[QStringLiteral("Issue")] = [](QXmlStreamReader &r, FixturePack &p) {
        const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // The first character alone decides, and case counts: "C" gives 2, "c" gives -1. Empty
        // text has no first character to look at, hence the test before at(0).
        const int index = text.isEmpty() ? -1 : IssueLetters.indexOf(text.at(0));
        // With an identity holding issue 30, "#" passes both branches and leaves 30; with one
        // holding 3, or for text such as "?", the issue becomes 0xFF.
        if (index >= 0)
            p.setIssue(quint8(index));
        else if (!(text == QLatin1String("#") && p.id.issue >= IssueLetters.size()))
            p.setIssue(0xFF);
    };
    elements[QStringLiteral("Type")] = [](QXmlStreamReader &r, FixturePack &p) {
        p.type = FixturePack::buildTypeFromName(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    };
    elements[QStringLiteral("CreationSource")] = makeMemberParser(&FixturePackStreamer::parseCreationSource);
    elements[QStringLiteral("CreationDate")] = [version](QXmlStreamReader &r, FixturePack &p) {
        const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // The English locale is fixed, so month names are understood whatever the system language
        // is. Text that does not fit gives an invalid date and raises no error.
        p.creationDate = version > LastVersionWithTextDates
            ? QDateTime::fromString(text, Qt::ISODate)
            : QLocale(QLocale::English).toDateTime(text, QStringLiteral("d MMMM yyyy hh:mm:ss"));
    };
    parseElements(reader, pack, elements);
}

void FixturePackStreamer::parseCreationSource(QXmlStreamReader &reader, FixturePack &pack)
{
    AttributeParserMap attributes;
    attributes[QStringLiteral("Organisation")] = makeAttributeParser(pack.organisation);
    attributes[QStringLiteral("Machine")] = makeAttributeParser(pack.machine);
    parseAttributes(reader, pack, attributes);
    // Just the attributes are used; this moves the reader to the end tag, so that the caller's
    // loop goes on with the next sibling.
    reader.skipCurrentElement();
}

void FixturePackStreamer::parseFileList(QXmlStreamReader &reader, FixturePack &pack)
{
    const FileEntryStreamer files(streamVersion);
    ElementParserMap elements;
    elements[QStringLiteral("File")] =
        makeCollectionElementParser(files, [](FixturePack &p, FixturePack::FileEntry &&entry) {
            // The manifest and the manufacturer list are always there and written first.
            if (entry.fileType == quint32(FileType::Manifest) || entry.fileType == quint32(FileType::ManufacturerList))
                return;
            p.files.insert(std::move(entry)); // an equal entry already there stays
        });
    parseElements(reader, pack, elements);
}

void FixturePackStreamer::parseFixtureList(QXmlStreamReader &reader, FixturePack &pack)
{
    const quint32 version = streamVersion;
    ElementParserMap elements;
    elements[QStringLiteral("Fixture")] = makeCollectionElementParser(
        FixtureEntryStreamer(version), [version](FixturePack &p, FixturePack::FixtureEntry &&entry) {
            // Old packs name no config file: it is the key's template name with the config extension.
            if (version <= FixtureEntryStreamer::LastVersionWithoutFirmwareParts) {
                FixturePack::FirmwarePart config;
                config.sectionType = FixturePack::Config;
                config.options.emplace(FixturePack::FirmwarePart::AnyCardType,
                                       fixTemplateFileName(entry.key, FileType::FixtureConfig));
                entry.parts.push_back(std::move(config));
            }
            if (!entry.key.isComplete())
                return;
            // A later entry with the same key replaces the earlier one, unlike in the file set.
            // std::move is a mere cast here, so the key is still intact when the map looks it up;
            // the contents move with the assignment.
            p.fixtures[entry.key] = std::move(entry);
        });
    parseElements(reader, pack, elements);
}

void FixturePackStreamer::write(QXmlStreamWriter &writer, const FixturePack &pack)
{
    writer.writeStartElement(QStringLiteral("FixturePackage"));
    writer.writeAttribute(QStringLiteral("FormatVersion"), QString::number(pack.formatVersion));

    writer.writeStartElement(QStringLiteral("MetaData"));
    FixturePackIdStreamer(streamVersion).write(writer, pack.id);
    writer.writeTextElement(QStringLiteral("Name"), pack.name);
    if (pack.builtIn)
        writer.writeTextElement(QStringLiteral("BuiltIn"), QStringLiteral("true"));
    writer.writeTextElement(QStringLiteral("Issue"), QString(pack.id.issueLetter()));
    writer.writeTextElement(QStringLiteral("Type"), FixturePack::buildTypeName(pack.type));
    writer.writeTextElement(QStringLiteral("Author"), pack.author);
    writer.writeEmptyElement(QStringLiteral("CreationSource"));
    writer.writeAttribute(QStringLiteral("Organisation"), pack.organisation);
    writer.writeAttribute(QStringLiteral("Machine"), pack.machine);
    writer.writeTextElement(QStringLiteral("CreationDate"), pack.creationDate.toString(Qt::ISODate));
    writer.writeTextElement(QStringLiteral("CreationNote"), pack.creationNote);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("FileList"));
    // Since parseFileList drops both kinds, a pack read and written again does not gain them
    // twice: a list of five files is held as three and written as five.
    for (const FileType fixed : {FileType::Manifest, FileType::ManufacturerList}) {
        writer.writeStartElement(QStringLiteral("File"));
        writer.writeAttribute(QStringLiteral("FileType"), fileTypeDisplayName(fixed));
        writer.writeCharacters(
            FixturePack::fileName(fixed == FileType::Manifest ? FixturePack::Manifest : FixturePack::Manufacturers));
        writer.writeEndElement();
    }
    FileEntryStreamer files(streamVersion);
    for (const FixturePack::FileEntry &entry : pack.files)
        files.write(writer, entry);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("FixtureList"));
    FixtureEntryStreamer entries(streamVersion);
    for (const auto &[key, entry] : pack.fixtures) {
        writer.writeStartElement(QStringLiteral("Fixture"));
        // The key goes into the start tag, which takes attributes until the first child or text is
        // written, so these lines must come before entries.write.
        writer.writeAttribute(QStringLiteral("ManufacturerId"), manufacturerIdText(key.manufacturerId));
        writer.writeAttribute(QStringLiteral("FamilyId"), QString::number(key.familyId));
        writer.writeAttribute(QStringLiteral("ProductId"), QString::number(key.productId));
        entries.write(writer, entry);
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeEndElement();
}
