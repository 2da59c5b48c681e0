#pragma once
// A small builder of fixture packs for the tests: a pack directory with its manifest, its
// manufacturer list, one template file per panel type (written by the template writer) and dummy
// firmware files, and bundle files made from such a directory by this library (FileArchive), by
// the system's tools (GNU tar, bsdtar, 7-Zip) or from hand-made archive bytes. No file of any
// existing product is used.

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackStreamer.h"
#include "fixture_library/FixtureTemplateStreamer.h"
#include "fixture_library/ManufacturersXmlStreamer.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/MessageHandler.h"
#include "zentavo_objects/BuiltInTemplateData.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <string>

namespace pack_test {

inline const QUuid PackUuid = QUuid(QStringLiteral("{6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10}"));
inline const FixTemplateKey PanelKey = FixTemplateKey(10, 1, 0x032C);
inline const FixTemplateKey OtherPanelKey = FixTemplateKey(11, 1, 0x032C);

// Keeps every text reported, in order.
class CollectedMessages : public MessageHandler
{
public:
    void report(const QString &text) override { texts << text; }
    QStringList texts;
};

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

template<class S> bool saveXml(S streamer, const QString &path, const typename S::type &value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && streamer.save(&file, value);
}

inline FixtureTemplate panelTemplate(const FixTemplateKey &key, const QString &name)
{
    FixtureTemplate t;
    t.key = key;
    t.name = name;
    t.setDimensions(64, 32, 500.0, 250.0);
    t.operatingModes.push_back(defaultOperatingMode());
    return t;
}

// The record of a pack with two panel types, each with an FPGA part for card types 0 and 4 and a
// config part for every card type.
// The manifest's file entry of a key's template file (tool version 2.0.0, revision 7).
inline FixturePack::FileEntry definitionFile(const FixTemplateKey &key)
{
    FixturePack::FileEntry definition;
    definition.fileType = quint32(FileType::FixtureDefinition);
    definition.fileName = fixTemplateFileName(key, FileType::FixtureDefinition);
    definition.toolVersion = SoftwareVersion(2, 0, 0);
    definition.revision = 7;
    return definition;
}

inline FixturePack packRecord()
{
    FixturePack pack;
    pack.formatVersion = 2;
    pack.id = FixturePack::Id(PackUuid, SoftwareVersion(3, 7, 1), 1);
    pack.name = QStringLiteral("Test Panels");
    pack.type = FixturePack::Golden;
    pack.author = QStringLiteral("Tests");
    pack.creationDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    pack.organisation = QStringLiteral("Bench");
    pack.machine = QStringLiteral("host");
    pack.creationNote = QStringLiteral("made by the tests");
    for (const auto &[key, name] :
         {std::pair{PanelKey, QStringLiteral("Panel A")}, std::pair{OtherPanelKey, QStringLiteral("Panel B")}}) {
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.fixtureClass = 0;
        entry.name = name;
        entry.toolVersion = SoftwareVersion(2, 0, 0);
        entry.revision = 7;
        FixturePack::FirmwarePart fpga;
        fpga.sectionType = FixturePack::Fpga;
        fpga.options = {{0, key.toHexString() + QStringLiteral("_0.fpga")},
                        {4, key.toHexString() + QStringLiteral("_4.fpga")}};
        FixturePack::FirmwarePart config;
        config.sectionType = FixturePack::Config;
        config.options = {{FixturePack::FirmwarePart::AnyCardType, fixTemplateFileName(key, FileType::FixtureConfig)}};
        entry.parts = {fpga, config};
        pack.fixtures[key] = entry;
        pack.files.insert(definitionFile(key));
    }
    pack.manufacturers.insert(ManufacturerNames::value_type(0x032C, QStringLiteral("Corvane")));
    return pack;
}

// Writes the pack's directory: manifest, manufacturers, revision log, templates and firmware
// files whose bytes name them.
inline bool writePackDirectory(const QString &directory, const FixturePack &pack = packRecord())
{
    QDir().mkpath(directory);
    const QDir dir(directory);
    bool ok = saveXml(FixturePackStreamer(), dir.filePath(QStringLiteral("manifest.xml")), pack) &&
        saveXml(ManufacturersXmlStreamer(), dir.filePath(QStringLiteral("manufacturers.xml")), pack.manufacturers) &&
        writeBytes(dir.filePath(QStringLiteral("revision_log.xml")), "<RevisionLog/>\n");
    for (const auto &[key, entry] : pack.fixtures) {
        ok = ok &&
            saveXml(FixtureTemplateStreamer(), dir.filePath(fixTemplateFileName(key, FileType::FixtureDefinition)),
                    panelTemplate(key, entry.name));
        for (const FixturePack::FirmwarePart &part : entry.parts) {
            for (const auto &[cardType, file] : part.options)
                ok = ok && writeBytes(dir.filePath(file), "image " + file.toUtf8());
        }
    }
    return ok;
}

// The 30-byte header of a bundle.
inline QByteArray bundleHeader(quint16 formatVersion, const FixturePack::Id &id,
                               const QByteArray &reserved = QByteArray(3, '\0'))
{
    QByteArray header;
    char word[4];
    qToLittleEndian<quint32>(FixturePack::BundleHeader::Magic, word);
    header.append(word, 4);
    char version[2];
    qToBigEndian<quint16>(formatVersion, version);
    header.append(version, 2);
    header += id.toByteArray();
    header += reserved.left(3);
    return header;
}

// An archive of every file below the directory, written by FileArchive (format TarGzip or
// SevenZip), names relative to the directory.
inline QByteArray archiveOf(const QString &directory, int format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &buffer, format))
        return QByteArray();
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files) {
        if (!archive.addPathAs(file, QDir(directory).relativeFilePath(file)))
            return QByteArray();
    }
    return archive.close() ? bytes : QByteArray();
}

inline QString sevenZipProgram()
{
    for (const char *name : {"7zz", "7z", "7za"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// Runs a program to completion (60 s at most); its output goes to *output.
inline bool runProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                       std::string *output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(60000);
    if (output)
        *output = process.readAll().toStdString();
    if (!finished)
        process.kill();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs a Python program under Debian's python3 (the hostile archives are made with tarfile).
inline bool runPython(const QString &program, const QStringList &arguments, std::string *output = nullptr)
{
    return runProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), program} + arguments,
                      QDir::tempPath(), output);
}

} // namespace pack_test
