// Target of the live-control template import: one template file the user picks, imported into a
// library whose user folder lies in the scratch folder. The import must leave only the imported
// file (under its own name) or nothing, never a half-written copy, and list its template only
// when it read.

#include "FuzzTarget.h"

#include "servers/LiveControlLibrary.h"
#include "vortan_core/MessageHandler.h"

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

} // namespace

std::vector<Target> liveControlTargets()
{
    return {
        {"live-control-template", runLiveControlTemplate, liveControlTemplateSeeds, nullptr},
    };
}

} // namespace fuzz
