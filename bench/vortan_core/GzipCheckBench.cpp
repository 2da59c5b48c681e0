// What the gzip check costs the read of one small file from a large gzip-compressed tar: the
// software package check takes "manifest.xml", the first entry, out of a package whose image
// follows it. FileArchive reads the stream to its end to check every member's CRC-32 and length;
// beside it in the same run, the same extraction through libarchive alone, which stops after the
// entry (the read without the check), and zlib inflating the whole stream with its CRC-32 (the
// least any check of the whole stream costs). The package: a 1 KiB manifest, then a 16 MiB image,
// half repeated records and half noise.
#include "vortan_core/FileArchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

constexpr int ImageBytes = 16 * 1024 * 1024;

struct Package
{
    QTemporaryDir dir;
    QByteArray bytes;

    Package()
    {
        const QString tree = dir.filePath("package");
        QDir().mkpath(tree);
        QFile manifest(tree + "/manifest.xml");
        manifest.open(QIODevice::WriteOnly);
        manifest.write("<?xml version=\"1.0\"?>\n<Manifest><Version>2.4.1</Version>" + QByteArray(960, ' ') +
                       "</Manifest>\n");
        manifest.close();
        std::mt19937 rng(11);
        QByteArray image(ImageBytes, '\0');
        for (int b = 0; b < ImageBytes; ++b)
            image[b] = (b / 65536) % 2 ? char(rng()) : char("section 0x0040 crc=1f2e;\n"[b % 25]);
        QFile imageFile(tree + "/image.bin");
        imageFile.open(QIODevice::WriteOnly);
        imageFile.write(image);
        imageFile.close();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip) ||
            !archive.addPathAs(tree + "/manifest.xml", "manifest.xml") ||
            !archive.addPathAs(tree + "/image.bin", "image.bin") || !archive.close())
            bytes.clear();
    }
};

Package &package()
{
    static Package p;
    return p;
}

void extractManifestChecked(benchmark::State &state)
{
    Package &p = package();
    const QString out = p.dir.filePath("checked");
    QDir().mkpath(out);
    for (auto _ : state) {
        QBuffer buffer(&p.bytes);
        buffer.open(QIODevice::ReadOnly);
        FileArchive archive;
        if (!archive.open(FileArchive::Read, &buffer, FileArchive::TarGzip) ||
            !archive.extractFile("manifest.xml", out)) {
            state.SkipWithError("the manifest does not extract");
            return;
        }
        archive.close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.bytes.size());
}

void extractManifestUnchecked(benchmark::State &state)
{
    Package &p = package();
    std::vector<char> manifest(4096);
    for (auto _ : state) {
        struct archive *reader = archive_read_new();
        archive_read_support_filter_gzip(reader);
        archive_read_support_format_tar(reader);
        struct archive_entry *entry = nullptr;
        if (archive_read_open_memory(reader, p.bytes.constData(), size_t(p.bytes.size())) != ARCHIVE_OK ||
            archive_read_next_header(reader, &entry) != ARCHIVE_OK ||
            archive_read_data(reader, manifest.data(), manifest.size()) <= 0) {
            archive_read_free(reader);
            state.SkipWithError("the manifest does not read");
            return;
        }
        benchmark::DoNotOptimize(manifest.data());
        archive_read_free(reader);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.bytes.size());
}

void inflateWholeStream(benchmark::State &state)
{
    Package &p = package();
    std::vector<unsigned char> out(256 * 1024);
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, 16 + MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef *>(p.bytes.data());
        stream.avail_in = uInt(p.bytes.size());
        uLong crc = crc32(0L, Z_NULL, 0);
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            crc = crc32(crc, out.data(), uInt(out.size() - stream.avail_out));
        }
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            state.SkipWithError("the stream does not inflate");
            return;
        }
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.bytes.size());
}

BENCHMARK(extractManifestChecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(extractManifestUnchecked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(inflateWholeStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
