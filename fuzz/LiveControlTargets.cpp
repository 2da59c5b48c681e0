// Target of the live-control template import: one template file the user picks, imported into a
// library whose user folder lies in the scratch folder. The import must leave only the imported
// file (under its own name) or nothing, never a half-written copy, and list its template only
// when it read.

#include "FuzzTarget.h"

#include "live_control_templates/LiveControlLibrary.h"
#include "live_control_templates/LiveControlProfileTemplateStreamer.h"
#include "vortan_core/MessageHandler.h"
#include "zentavo_objects/LiveControlCodes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace fuzz {
namespace {

class CountingHandler : public MessageHandler
{
public:
    void report(const QString &) override { ++messages; }
    int messages = 0;
};

QString userFolder()
{
    return scratchFolder() + QStringLiteral("/live_controls");
}

LiveControlLibrary &library()
{
    LiveControlLibrary::load(QString(), userFolder());
    return *LiveControlLibrary::instance();
}

QByteArray templateFile(const char *name, const char *controls)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<Profile><Name>") + name + "</Name><LiveControls>" + controls +
        "</LiveControls></Profile>\n";
}

// ---- live-control-template: the bytes of one template file.

void runLiveControlTemplate(const uint8_t *data, size_t size)
{
    LiveControlLibrary &shared = library();
    const QString source = scratchFolder() + QStringLiteral("/picked.xml");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qint64(size))
        fail("cannot write the input file");
    file.close();
    CountingHandler handler;
    const bool imported = shared.importTemplates({source}, &handler);
    const QStringList left = QDir(userFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    if (imported != (left == QStringList{QStringLiteral("picked.xml")}))
        fail("the folder does not match the import's outcome");
    if (!imported && (handler.messages != 1 || !left.isEmpty()))
        fail("a failed import left a file or reported other than once");
    QFile::remove(userFolder() + QStringLiteral("/picked.xml"));
    shared.reset();
}

std::vector<NamedInput> liveControlTemplateSeeds()
{
    return {
        {QStringLiteral("template"),
         templateFile("Dimmer",
                      "<LiveControl><Type>Brightness</Type></LiveControl>"
                      "<LiveControl><Type>Hue</Type><Width>16</Width></LiveControl>")},
        {QStringLiteral("no-name"), QByteArray("<Profile><LiveControls/></Profile>\n")},
    };
}

// ---- live-control-template-xml: the bytes of one template file, read by the template reader
// alone. A template that reads has a name, a definition and at most one universe of channels, and
// every definition in a subset carries a subset number.

void runLiveControlTemplateXml(const uint8_t *data, size_t size)
{
    QByteArray bytes = bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LiveControlProfileTemplate profileTemplate;
    LiveControlProfileTemplateStreamer streamer(LiveControlProfileTemplateStreamer::CurrentStreamVersion);
    const auto result = streamer.load(&buffer, profileTemplate);
    if (!result.first) {
        if (result.second.isEmpty())
            fail("a failed read gave no message");
        return;
    }
    if (profileTemplate.name.isEmpty() || profileTemplate.parameters.empty())
        fail("a template without a name or controls read");
    if (profileTemplate.channelCount() > LiveControlProfileTemplate::ChannelFrameSize)
        fail("a template of more than one universe read");
    for (const LiveControlDef &definition : profileTemplate.parameters) {
        if ((definition.target == 0) != (definition.instance == 255))
            fail("a definition's subset does not match its target");
        if (!isValidLiveControlParameter(definition.code, definition.target))
            fail("a definition's parameter does not suit its target");
    }
}

std::vector<NamedInput> liveControlTemplateXmlSeeds()
{
    return {
        {QStringLiteral("subsets"),
         templateFile("Wall",
                      "<LiveControl><Type>Freeze</Type></LiveControl>"
                      "<Group instances=\"0x3\"><LiveControl><Type>X Offset</Type><Size>16</Size>"
                      "<ByteOrder>Little-endian</ByteOrder><Min>-100</Min><Max>100</Max></LiveControl>"
                      "<LiveControl><Type>Red Gain</Type></LiveControl></Group>"
                      "<VideoInput instances=\"2\"><LiveControl><Type>Hue</Type></LiveControl></VideoInput>")},
        {QStringLiteral("full-universe"),
         templateFile("Full",
                      "<Group instances=\"128\"><LiveControl><Type>X Offset</Type><Size>16</Size>"
                      "</LiveControl><LiveControl><Type>Y Offset</Type><Size>16</Size></LiveControl></Group>")},
    };
}

std::vector<NamedInput> liveControlTemplateXmlRegressions()
{
    return {
        // A repeat count that copied the definitions before the channel check.
        {QStringLiteral("huge-instances"),
         templateFile("Huge",
                      "<Group instances=\"0xFFFFFFFF\"><LiveControl><Type>Red Gain</Type></LiveControl></Group>")},
        {QStringLiteral("huge-empty-group"),
         templateFile("Empty", "<Group instances=\"0xFFFFFFFF\"/><LiveControl><Type>Freeze</Type></LiveControl>")},
    };
}

} // namespace

std::vector<Target> liveControlTargets()
{
    return {
        {"live-control-template", runLiveControlTemplate, liveControlTemplateSeeds, nullptr},
        {"live-control-template-xml", runLiveControlTemplateXml, liveControlTemplateXmlSeeds,
         liveControlTemplateXmlRegressions},
    };
}

} // namespace fuzz
