// Pack bundles: extracting a bundle of 500 files (a manifest, the manufacturer list and 498
// template-sized files) as gzip-compressed tar and as 7-Zip, with the bundle's check load, beside
// `tar xzf` and `7z x` of the same archive (without the 30-byte header) in the same run; and
// reading the identity of 100 bundles without unpacking them.
#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackStreamer.h"
#include "fixture_library/ManufacturersXmlStreamer.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/ProgressReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

constexpr int FileCount = 500;
constexpr int BundleCount = 100;

// Lays out the header as the magic in little-endian order, the format version in big-endian order
// (version 2 gives the bytes 00 02), the pack id and three zero bytes.
QByteArray headerFor(quint16 formatVersion, const FixturePack::Id &id)
{
    // The four bytes have to exist first, because the magic is written in place over them.
    QByteArray header(4, '\0');
    qToLittleEndian<quint32>(FixturePack::BundleHeader::Magic, header.data());
    char version[2];
    qToBigEndian<quint16>(formatVersion, version);
    // The length is given because the high version byte is zero for versions 1 and 2; append
    // without a length would stop there and add nothing.
    header.append(version, 2);
    return header + id.toByteArray() + QByteArray(3, '\0');
}

// The constructor makes the files that the benchmarks read. In both arrays index 0 is tar.gz and
// index 1 is 7-Zip, the same numbers the benchmarks take as their argument.
struct Bundles
{
    QTemporaryDir dir;
    FixturePack::Id id{QUuid::createUuid(), SoftwareVersion(3, 7, 1), 0};
    QString archive[2]; // tar.gz, 7z (no header)
    QString bundle[2];
    QStringList identities;

    Bundles()
    {
        const QString source = dir.filePath(QStringLiteral("source"));
        QDir().mkpath(source);
        FixturePack pack;
        pack.formatVersion = 2;
        pack.id = id;
        pack.name = QStringLiteral("Bench");
        QFile manifest(source + QStringLiteral("/manifest.xml"));
        manifest.open(QIODevice::WriteOnly);
        FixturePackStreamer().save(&manifest, pack);
        // Closed here because the archive writer later reads the file by its path, so no bytes may
        // still wait in the write buffer.
        manifest.close();
        QFile names(source + QStringLiteral("/manufacturers.xml"));
        names.open(QIODevice::WriteOnly);
        ManufacturerNames table;
        table.insert(ManufacturerNames::value_type(0x032C, QStringLiteral("Corvane")));
        ManufacturersXmlStreamer().save(&names, table);
        names.close();
        // The 200 lines come to 11,490 bytes. Each file adds its own index at the end, so no two
        // of them have the same content.
        QByteArray content;
        for (int line = 0; line < 200; ++line)
            content += "<Parameter><Id>" + QByteArray::number(line) + "</Id><Name>Parameter</Name></Parameter>\n";
        QStringList files{QStringLiteral("manifest.xml"), QStringLiteral("manufacturers.xml")};
        // The two XML files are already in the list, so 498 more make 500. The names are the index
        // as eight hexadecimal digits: 255 gives 000000ff.ldd.
        for (int i = 0; i < FileCount - 2; ++i) {
            const QString name = QStringLiteral("%1.ldd").arg(i, 8, 16, QLatin1Char('0'));
            QFile file(source + '/' + name);
            file.open(QIODevice::WriteOnly);
            file.write(content + QByteArray::number(i));
            files << name;
        }
        const int formats[2] = {FileArchive::TarGzip, FileArchive::SevenZip};
        const quint16 versions[2] = {1, 2};
        for (int kind = 0; kind < 2; ++kind) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            FileArchive writer;
            writer.open(FileArchive::Write, &buffer, formats[kind]);
            for (const QString &name : files)
                writer.addPathAs(source + '/' + name, name);
            // The archive is closed before its bytes are used, so that both files below get it
            // complete.
            writer.close();
            archive[kind] = dir.filePath(kind == 0 ? QStringLiteral("pack.tgz") : QStringLiteral("pack.7z"));
            bundle[kind] = dir.filePath(kind == 0 ? QStringLiteral("pack.ldx") : QStringLiteral("pack7.ldx"));
            QFile plain(archive[kind]);
            plain.open(QIODevice::WriteOnly);
            plain.write(bytes);
            QFile withHeader(bundle[kind]);
            withHeader.open(QIODevice::WriteOnly);
            // Same archive bytes as the plain file, so the library and the command-line tool
            // unpack equal content; only the header differs. The tar.gz bundle carries version 1,
            // the 7-Zip bundle version 2.
            withHeader.write(headerFor(versions[kind], id) + bytes);
        }
        // Copies of the tar.gz bundle, so they all carry the one id that readBundleIds compares
        // with.
        for (int i = 0; i < BundleCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("id%1.ldx").arg(i));
            QFile::copy(bundle[0], path);
            identities << path;
        }
    }
};

// Built on the first call and then shared. Each benchmark calls this before its loop, which keeps
// the set-up out of the measured time.
Bundles &bundles()
{
    static Bundles b;
    return b;
}

void openPackBundle(benchmark::State &state)
{
    Bundles &b = bundles();
    const int kind = int(state.range(0));
    const QString target = b.dir.filePath(QStringLiteral("target"));
    for (auto _ : state) {
        ProgressReporter progress;
        if (FixturePack::openBundle(b.bundle[kind], target, progress, nullptr) != b.id) {
            state.SkipWithError("the bundle did not open");
            return;
        }
        // The clean-up is not timed, and it lets the next round extract into a folder that does
        // not exist yet, as the first round did.
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.SetLabel(kind == 0 ? "tar.gz" : "7-Zip");
    state.counters["files"] = FileCount;
}

void toolExtract(benchmark::State &state)
{
    Bundles &b = bundles();
    const int kind = int(state.range(0));
    QString program = kind == 0 ? QStandardPaths::findExecutable(QStringLiteral("tar")) : QString();
    // The first program found wins: 7z is looked up only if 7zz is missing, and for tar the loop
    // does nothing.
    for (const char *name : {"7zz", "7z"}) {
        if (kind == 1 && program.isEmpty())
            program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    }
    if (program.isEmpty()) {
        state.SkipWithError("tar or 7-Zip is not installed");
        return;
    }
    const QString target = b.dir.filePath(QStringLiteral("tool"));
    for (auto _ : state) {
        // Needed in each round, since the clean-up removes the folder and the tool extracts into
        // its working directory.
        QDir().mkpath(target);
        QProcess process;
        process.setWorkingDirectory(target);
        const QStringList arguments = kind == 0 ? QStringList{QStringLiteral("xzf"), b.archive[0]}
                                                : QStringList{QStringLiteral("x"), QStringLiteral("-y"), b.archive[1]};
        process.start(program, arguments);
        // Waits at most two minutes. A tool that did not start also gives false here, so the exit
        // code is read only after a finished run.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.SetLabel(kind == 0 ? "tar xzf" : "7z x");
    state.counters["files"] = FileCount;
}

// One iteration reads all 100 bundles, so a reported 2 ms would mean 20 us per bundle.
void readBundleIds(benchmark::State &state)
{
    Bundles &b = bundles();
    for (auto _ : state) {
        for (const QString &path : b.identities) {
            if (FixturePack::readBundleId(path) != b.id) {
                state.SkipWithError("an identity did not read");
                return;
            }
        }
    }
    state.counters["bundles"] = BundleCount;
}

} // namespace

BENCHMARK(openPackBundle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Wall time matters here: the work is done in a child process, whose processor time is not part of
// this process's own.
BENCHMARK(toolExtract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(readBundleIds)->Unit(benchmark::kMillisecond)->UseRealTime();
