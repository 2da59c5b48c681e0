// Targets of session data: the processor properties files (the XML file and the older binary
// one) and the project file (its header, then the archive of its working folder), each read on a
// unit whose storage lies in the scratch folder; the project version record of a project
// database's header; the live-control template files of the template folders; and the file names
// clients send.

#include "FuzzTarget.h"

#include "zentavo_session_data/ProcessorProperties.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include "live_control_templates/LiveControlLibrary.h"
#include "main/ProjectVersionRecord.h"

#include "hardware/UnitSeams.h"
#include "os/files/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <memory>

namespace fuzz {
namespace {

// The unit's storage below the scratch folder, installed once.
void useScratchStorage()
{
    static const bool installed = [] {
        static Hardware::UnitSeams seams;
        seams.roots = Hardware::StorageRoots(scratchFolder() + QStringLiteral("/unit"));
        Hardware::installUnitSeams(seams);
        QDir().mkpath(dataDirectory());
        QDir().mkpath(storageDirectory());
        QDir().mkpath(temporaryDirectory());
        return true;
    }();
    (void)installed;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write an input file");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProcessorProperties &properties()
{
    useScratchStorage();
    static ProcessorProperties *instance = ProcessorProperties::create();
    return *instance;
}

// ---- processor-properties: the first byte says which files the rest is (bit 0 the XML file,
// bit 1 the legacy file; both take the same bytes). What loads is saved, and the saved files
// load as the same properties.

void runProcessorProperties(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    ProcessorProperties &unit = properties();
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    QFile::remove(ProcessorProperties::xmlFilePath());
    QFile::remove(ProcessorProperties::legacyFilePath());
    if (data[0] & 1)
        writeFile(ProcessorProperties::xmlFilePath(), bytes);
    if (data[0] & 2)
        writeFile(ProcessorProperties::legacyFilePath(), bytes);
    unit.load();
    const ProcessorProperties::Data loaded = unit.data();
    unit.save();
    unit.load();
    if (!(unit.data() == loaded))
        fail("saved processor properties load as others");
}

std::vector<NamedInput> processorPropertiesSeeds()
{
    ProcessorProperties &unit = properties();
    QFile::remove(ProcessorProperties::xmlFilePath());
    QFile::remove(ProcessorProperties::legacyFilePath());
    unit.load();
    ProcessorProperties::Data data = unit.data();
    data.userName = QStringLiteral("Stage left");
    data.dhcpEnabled = true;
    unit.setData(data);
    const std::vector<NamedInput> seeds = {
        {QStringLiteral("xml"), char(1) + fileBytes(ProcessorProperties::xmlFilePath())},
        {QStringLiteral("legacy"), char(2) + fileBytes(ProcessorProperties::legacyFilePath())},
    };
    unit.resetToDefaults();
    return seeds;
}

// ---- project-file: a ".zvb" file opened into a working folder.

void runProjectFile(const uint8_t *data, size_t size)
{
    useScratchStorage();
    const QString path = scratchFolder() + QStringLiteral("/show.zvb");
    writeFile(path, bytesOf(data, size));
    ZentavoProject project;
    const int opened = project.openProjectFile(path, [] { return true; });
    if (opened == ProjectWorkingFolder::Opened) {
        const QString folder = project.workingFolder();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            fail("an opened project has no working folder");
    } else if (!project.workingFolder().isEmpty()) {
        fail("a project that did not open kept a working folder");
    }
    project.removeWorkingFolder();
    QFile::remove(path);
}

std::vector<NamedInput> projectFileSeeds()
{
    useScratchStorage();
    const QString path = scratchFolder() + QStringLiteral("/seed.zvb");
    ZentavoProject project;
    if (!project.createWorkingFolder(QUuid(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}")), path))
        fail("cannot make the seed project's working folder");
    writeFile(project.workingFolder() + QStringLiteral("/archive.zvb/.corvane_project"), QByteArray(64, 'd'));
    writeFile(project.workingFolder() + QStringLiteral("/resources/logo.png"), QByteArray(32, 'p'));
    if (!project.saveToFile(path))
        fail("cannot save the seed project");
    const QByteArray bytes = fileBytes(path);
    project.removeWorkingFolder();
    QFile::remove(path);
    return {{QStringLiteral("project"), bytes}};
}

// ---- project-version-record: the user data of a project database's header. A record that reads
// is written and reads again as itself; the refusal of a newer stream names a version either way.

void runProjectVersionRecord(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    if (newerStreamVersionText(bytes, 600).isEmpty())
        fail("a newer stream's refusal names no version");
    ProjectVersionRecord record;
    if (!ProjectVersionRecord::fromUserData(bytes, record))
        return;
    const QByteArray written = record.toUserData();
    ProjectVersionRecord again;
    if (!ProjectVersionRecord::fromUserData(written, again))
        fail("a written version record does not read");
    if (again.formatFlag != record.formatFlag || !(again.version == record.version) ||
        again.buildRevision != record.buildRevision)
        fail("a written version record reads as another");
    if (again.toUserData() != written)
        fail("a version record read again writes other bytes");
}

std::vector<NamedInput> projectVersionRecordSeeds()
{
    ProjectVersionRecord record;
    record.version = SoftwareVersion(2, 4, 1);
    record.buildRevision = QStringLiteral("r20261219-1f2e3d");
    ProjectVersionRecord bare;
    bare.formatFlag = 0;
    bare.version = SoftwareVersion(1, 3, 0);
    return {
        {QStringLiteral("current"), record.toUserData()},
        {QStringLiteral("no-revision"), bare.toUserData()},
    };
}

// ---- live-control-folder: one template file in the user's template folder, as the template
// library loads the folders. A file whose name reads is listed once under that name, after
// "None"; any other file is skipped.

QString liveControlFolder()
{
    return scratchFolder() + QStringLiteral("/live_controls");
}

LiveControlLibrary &liveControlFolderLibrary()
{
    static LiveControlLibrary *library = [] {
        LiveControlLibrary::load(QString(), liveControlFolder());
        return LiveControlLibrary::instance();
    }();
    return *library;
}

void runLiveControlFolder(const uint8_t *data, size_t size)
{
    LiveControlLibrary &library = liveControlFolderLibrary();
    writeFile(liveControlFolder() + QStringLiteral("/template.xml"), bytesOf(data, size));
    library.reset();
    if (library.entries().size() > 1)
        fail("one template file is listed more than once");
    if (library.rowCount() != int(library.entries().size()) + 1)
        fail("the template list's rows are not None and its entries");
    if (library.data(library.index(0, 0), LiveControlLibrary::NameRole).toString() != QStringLiteral("None"))
        fail("the template list's first row is not None");
    if (!library.entries().empty()) {
        const QString name = library.entries().front().profileTemplate.name;
        if (name.isEmpty())
            fail("a template without a name is listed");
        if (library.indexOf(name).row() != 1)
            fail("a listed template is not found under its name");
    }
}

std::vector<NamedInput> liveControlFolderSeeds()
{
    return {
        {QStringLiteral("template"),
         QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<LiveControlProfile>\n  <Name>Desk 16 channels</Name>\n"
                    "  <Channels>\n    <Channel><Type>Intensity</Type></Channel>\n"
                    "  </Channels>\n</LiveControlProfile>\n")},
        {QStringLiteral("names-in-any-case"), QByteArray("<profile><name>first</name><NAME>last</NAME></profile>")},
        {QStringLiteral("no-name"), QByteArray("<LiveControlProfile><Channels/></LiveControlProfile>")},
    };
}

// ---- file-name: a file name a client sends (UTF-8), as the system's name checks take it.

void runFileName(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // A plain name joined to a folder stays one entry directly inside it.
    if (isPlainFileName(name)) {
        const QString folder = scratchFolder() + QStringLiteral("/names");
        const QFileInfo joined(folder + QLatin1Char('/') + name);
        if (QDir::cleanPath(joined.absolutePath()) != QDir::cleanPath(folder))
            fail("a plain file name leads out of its folder");
    }
    QString sanitised = name;
    sanitiseFileName(sanitised);
    for (const QChar c : QStringLiteral("\\/?|*^<>:\""))
        if (sanitised.contains(c))
            fail("a sanitised name keeps a character it replaces");
    if (sanitised.startsWith(QLatin1Char('.')))
        fail("a sanitised name is hidden");
    QString again = sanitised;
    if (sanitiseFileName(again) != sanitised)
        fail("a sanitised name is not its own sanitised form");
    QString replaced = name;
    replaceInvalidFileNameCharacters(replaced, QStringLiteral("_"));
    if (hasInvalidFileNameCharacters(replaced))
        fail("a name with its invalid characters replaced still has some");
}

std::vector<NamedInput> fileNameSeeds()
{
    return {
        {QStringLiteral("plain"), QByteArray("show.zvb")},
        {QStringLiteral("climbing"), QByteArray("../../etc/passwd")},
        {QStringLiteral("reserved"), QByteArray(".hidden:name|with*every?char<>\"\\^")},
        {QStringLiteral("utf-8"), QStringLiteral("B\u00fchne \u6620\u50cf.ldx").toUtf8()},
    };
}

// Leading dots that sanitising left one of.
std::vector<NamedInput> fileNameRegressions()
{
    return {
        {QStringLiteral("four-dots"), QByteArray("....")},
        {QStringLiteral("two-dots-and-a-name"), QByteArray("..a")},
    };
}

} // namespace

std::vector<Target> sessionTargets()
{
    return {
        {"processor-properties", runProcessorProperties, processorPropertiesSeeds, nullptr},
        {"project-file", runProjectFile, projectFileSeeds, nullptr},
        {"project-version-record", runProjectVersionRecord, projectVersionRecordSeeds, nullptr},
        {"live-control-folder", runLiveControlFolder, liveControlFolderSeeds, nullptr},
        {"file-name", runFileName, fileNameSeeds, fileNameRegressions},
    };
}

} // namespace fuzz
