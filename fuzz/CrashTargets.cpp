// Targets of the readers of the crash programs: the crash information file that the reporter
// reads, and the memory map text and program files that the crash-dump server reads from a
// crashed process.

#include "FuzzTarget.h"

#include "crash_monitor/CrashInformation.h"
#include "crash_monitor/ElfBuildId.h"
#include "crash_monitor/ProcessMaps.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>

namespace fuzz {
namespace {

// ---- crash-information: what reads whole writes back to the same bytes.

void runCrashInformation(const uint8_t *data, size_t size)
{
    QBuffer in;
    in.setData(bytesOf(data, size));
    in.open(QIODevice::ReadOnly);
    CrashInformation information;
    if (!readCrashInformation(&in, information))
        return;
    if (information.outputLines.size() > int(CrashInformation::MaxLines))
        fail("more lines than the reader allows");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!writeCrashInformation(&out, information))
        fail("a read file does not write back");
    QBuffer again;
    again.setData(out.data());
    again.open(QIODevice::ReadOnly);
    CrashInformation back;
    if (!readCrashInformation(&again, back) || !(back == information))
        fail("a written file does not read back");
}

std::vector<NamedInput> crashInformationSeeds()
{
    const auto bytes = [](const CrashInformation &information) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeCrashInformation(&buffer, information);
        return buffer.data();
    };
    CrashInformation crash;
    crash.dumpPath = QStringLiteral("/tmp/5b0e9f0c-1f4c-4f53-9b59-3b1f6c1c2a11.dmp");
    crash.crashTime = QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7));
    for (int i = 0; i < 101; ++i)
        crash.outputLines << QStringLiteral("line %1").arg(i);
    CrashInformation withoutDump;
    withoutDump.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9), Qt::UTC);
    return {{QStringLiteral("crash"), bytes(crash)}, {QStringLiteral("without-dump"), bytes(withoutDump)}};
}

// ---- process-maps: every mapping read lies inside its bounds, every module on its mappings.

void runProcessMaps(const uint8_t *data, size_t size)
{
    const std::vector<ProcessMapping> mappings = parseProcessMaps(bytesOf(data, size));
    for (const ProcessMapping &mapping : mappings) {
        if (mapping.end <= mapping.start)
            fail("a mapping that ends before it starts");
    }
    for (const MappedModule &module : mappedModules(mappings)) {
        if (module.end <= module.base || !module.path.startsWith('/'))
            fail("a module without extent or path");
        const ProcessMapping *first = mappingAt(mappings, module.base);
        if (!first || first->offset != 0)
            fail("a module that does not start at a mapping of its file's start");
    }
}

std::vector<NamedInput> processMapsSeeds()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QByteArray own;
    if (maps.open(QIODevice::ReadOnly))
        own = maps.readAll();
    return {{QStringLiteral("own"), own},
            {QStringLiteral("small"),
             QByteArray("55d0c0a00000-55d0c0a02000 r--p 00000000 08:01 1234 /usr/bin/prog\n"
                        "55d0c0a02000-55d0c0a05000 r-xp 00002000 08:01 1234 /usr/bin/prog\n"
                        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0   [stack]\n")}};
}

// ---- elf-build-id: any bytes as a program file.

void runElfBuildId(const uint8_t *data, size_t size)
{
    QBuffer file;
    file.setData(bytesOf(data, size));
    file.open(QIODevice::ReadOnly);
    const QByteArray id = elfBuildId(&file);
    if (id.size() > int(size))
        fail("an identifier longer than the file");
}

std::vector<NamedInput> elfBuildIdSeeds()
{
    // The head of the fuzzer's own program: its headers and notes lie in the first pages.
    QFile self(QCoreApplication::applicationFilePath());
    QByteArray head;
    if (self.open(QIODevice::ReadOnly))
        head = self.read(16384);
    return {{QStringLiteral("program-head"), head}};
}

} // namespace

std::vector<Target> crashTargets()
{
    return {
        {"crash-information", runCrashInformation, crashInformationSeeds, nullptr},
        {"process-maps", runProcessMaps, processMapsSeeds, nullptr},
        {"elf-build-id", runElfBuildId, elfBuildIdSeeds, nullptr},
    };
}

} // namespace fuzz
