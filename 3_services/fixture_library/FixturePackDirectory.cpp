// The operations of FixturePack that read a pack directory, and the one that writes its files.
#include "fixture_library/FixturePack.h"

#include "fixture_library/FixturePackStreamer.h"
#include "fixture_library/FixtureTemplateStreamer.h"
#include "fixture_library/ManufacturersXmlStreamer.h"

#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QFile>

#include <set>

namespace {

void reportTo(MessageHandler *messages, const QString &text)
{
    if (messages)
        messages->report(text);
}

// Opens a file of the pack that must be there and not be empty.
bool openNonEmpty(QFile &file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Text) && file.size() != 0;
}

} // namespace

bool FixturePack::load(const QString &path, ProgressReporter &progress, MessageHandler *messages)
{
    const ProgressReporter::ScopedStage stage(&progress, 7);
    directory = QDir(path);
    progress.advance();
    if (!directory.exists()) {
        reportTo(messages, QObject::tr("Failed to load, directory '%1' not found.").arg(path));
        return false;
    }
    progress.advance();

    QFile manifest(directory.filePath(fileName(Manifest)));
    if (!openNonEmpty(manifest)) {
        reportTo(messages, QObject::tr("Missing or empty manifest file '%1'.").arg(manifest.fileName()));
        return false;
    }
    progress.advance();
    const auto [manifestRead, manifestMessage] = FixturePackStreamer(60).load(&manifest, *this);
    if (!manifestRead) {
        reportTo(messages, QObject::tr("Error parsing file '%1':\n\n%2").arg(manifest.fileName(), manifestMessage));
        return false;
    }
    progress.advance();
    checkFiles(progress, messages);
    progress.advance();

    QFile manufacturersFile(directory.filePath(fileName(Manufacturers)));
    if (!openNonEmpty(manufacturersFile)) {
        reportTo(messages, QObject::tr("Missing or empty manufacturers file '%1'.").arg(manufacturersFile.fileName()));
        return false;
    }
    progress.advance();
    const auto [namesRead, namesMessage] = ManufacturersXmlStreamer(60).load(&manufacturersFile, manufacturers);
    if (!namesRead) {
        reportTo(messages,
                 QObject::tr("Error parsing file '%1':\n\n%2").arg(manufacturersFile.fileName(), namesMessage));
        return false;
    }
    return true;
}

void FixturePack::checkFiles(ProgressReporter &progress, MessageHandler *messages) const
{
    const ProgressReporter::ScopedStage stage(&progress);
    constexpr int EntriesPerStep = 30;
    std::set<QString> missing;
    int counted = 0;
    for (const FileEntry &entry : files) {
        // A name that leaves the pack counts as missing: nothing outside it is opened.
        QFile file(packFilePath(entry.fileName));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() == 0)
            missing.insert(entry.fileName);
        if (++counted % EntriesPerStep == 0)
            progress.advance();
    }
    progress.advance();
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        if (++counted % EntriesPerStep == 0)
            progress.advance();
    }
    progress.advance();
    if (!missing.empty() && messages) {
        QStringList names(missing.begin(), missing.end());
        messages->report(QObject::tr("Pack '%1' is missing or has empty files:\n%2").arg(name, names.join('\n')));
    }
}

bool FixturePack::loadFixtureTemplate(const FixTemplateKey &key, FixtureTemplate &result, int context)
{
    FixtureTemplateStreamer streamer(60, Parameter::Scope(context));
    QFile file(packFilePath(fixTemplateFileName(key, FileType::FixtureDefinition)));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    return streamer.load(&file, result).first;
}

std::vector<FixturePack::FirmwareImage> FixturePack::readFirmwareImages(const FixTemplateKey &key, int cardType) const
{
    std::vector<FirmwareImage> images;
    for (const auto &[sectionType, path] : firmwareFiles(key, cardType)) {
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            continue;
        QByteArray content = file.readAll();
        if (!content.isEmpty())
            images.emplace_back(sectionType, std::move(content));
    }
    return images;
}

QByteArray FixturePack::firmwareImage(const FixTemplateKey &key, int cardType) const
{
    for (FirmwareImage &image : readFirmwareImages(key, cardType)) {
        if (image.first == Config)
            return std::move(image.second);
    }
    return QByteArray();
}

namespace {

template<class Streamer> bool saveInto(Streamer streamer, const typename Streamer::type &value, QByteArray *bytes)
{
    QBuffer buffer(bytes);
    return buffer.open(QIODevice::WriteOnly) && streamer.save(&buffer, value);
}

} // namespace

bool FixturePack::directoryFiles(const std::vector<FixtureTemplate> &templates,
                                 std::map<QString, QByteArray> *files) const
{
    files->clear();
    if (!saveInto(FixturePackStreamer(), *this, &(*files)[fileName(Manifest)]) ||
        !saveInto(ManufacturersXmlStreamer(), manufacturers, &(*files)[fileName(Manufacturers)]))
        return false;
    for (const FixtureTemplate &panelType : templates) {
        if (!saveInto(FixtureTemplateStreamer(), panelType,
                      &(*files)[fixTemplateFileName(panelType.key, FileType::FixtureDefinition)]))
            return false;
    }
    return true;
}
