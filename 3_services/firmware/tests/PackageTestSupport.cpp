#include "PackageTestSupport.h"

#include "firmware/ProcessorFirmwareLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace firmware_testing {

QByteArray manifest(const QString &versionText)
{
    return "<?xml version=\"1.0\"?>\n<manifest>\n  <product>Corvane</product>\n  <version>" + versionText.toUtf8() +
        "</version>\n</manifest>\n";
}

Entries entriesOfModel(int modelId, const QString &versionText)
{
    Entries entries{{"manifest.xml", manifest(versionText)}};
    QStringList images;
    switch (modelId) {
    case 0:
        images = QStringList{"kernel.flash", "rootfs.flash", "fpga.flash"};
        break;
    case 1:
    case 2:
        images = QStringList{"kernel.flash", "rootfs.flash", "selvin_ferro.flash", "selvin_dunlo.flash"};
        break;
    case 3:
    case 6:
        images = QStringList{"kernel.bin", "rootfs.bin"};
        break;
    default:
        break;
    }
    for (const QString &image : images)
        entries.push_back({image, image.toUtf8() + " image"});
    return entries;
}

bool writePackage(const QString &path, const Entries &entries, const QByteArray &tag)
{
    QTemporaryDir staging;
    QStringList names;
    for (const auto &[name, content] : entries) {
        const QString file = staging.path() + "/" + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return false;
        names << name;
    }
    const QString archive = staging.path() + "/.package.tar.gz";
    QProcess tar;
    tar.start("tar", QStringList{"czf", archive, "-C", staging.path()} + names);
    if (!tar.waitForFinished(120000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return false;
    QFile in(archive);
    QFile out(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    return out.write(tag) == tag.size() && out.write(in.readAll()) == in.size();
}

ScopedModel::ScopedModel(int modelId)
{
    ProcessorFirmwareLibrary::setModelIdProvider([modelId] { return modelId; });
}

ScopedModel::~ScopedModel()
{
    ProcessorFirmwareLibrary::setModelIdProvider({});
}

} // namespace firmware_testing
