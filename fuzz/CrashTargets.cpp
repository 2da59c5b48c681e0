// Targets of the readers of the crash programs: the crash information file that the reporter
// reads, and the memory map text and program files that the crash-dump server reads from a
// crashed process.

#include "FuzzTarget.h"

#include "crash_monitor/CrashInformation.h"
#include "crash_monitor/ElfBuildId.h"
#include "crash_monitor/ProcessMaps.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

#include <cstring>
#include <elf.h>

namespace fuzz {
namespace {

// ---- crash-information: what reads whole writes back to the same bytes.

void runCrashInformation(const uint8_t *data, size_t size)
{
    QBuffer in;
    // The data must be set before the buffer is opened, because QBuffer ignores setData while it
    // is open.
    in.setData(bytesOf(data, size));
    in.open(QIODevice::ReadOnly);
    CrashInformation information;
    // Refusing the bytes is a proper outcome. The checks below concern just the input that was
    // accepted.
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
    // The comparison is between the two decoded values, so whatever the first read accepted has to
    // survive a write and a second read unchanged.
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
    // This time is in UTC while the one above is in local time, so the seeds hold two forms of a
    // stored date and time. The dump path stays unset.
    withoutDump.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9), Qt::UTC);
    return {{QStringLiteral("crash"), bytes(crash)}, {QStringLiteral("without-dump"), bytes(withoutDump)}};
}

std::vector<NamedInput> crashInformationRegressions()
{
    // A crash time in a zone the system does not know: Qt reads it, then cannot write it.
    QByteArray unknownZone;
    QDataStream out(&unknownZone, QIODevice::WriteOnly);
    // The time is spelled out in the parts that QDataStream uses for a QDateTime: date, time, one
    // byte for the time spec and the zone's name. Writing a QDateTime object instead would need a
    // zone the system knows.
    out << QString() << QDate(2026, 2, 3) << QTime(9, 5, 7) << qint8(Qt::TimeZone) << QStringLiteral("No/Such_Zone")
        << quint32(0);
    return {{QStringLiteral("unknown-zone"), unknownZone}};
}

// ---- process-maps: every mapping read lies inside its bounds, every module on its mappings.

void runProcessMaps(const uint8_t *data, size_t size)
{
    const std::vector<ProcessMapping> mappings = parseProcessMaps(bytesOf(data, size));
    for (const ProcessMapping &mapping : mappings) {
        // An empty mapping, with end equal to start, fails as well as a reversed one.
        if (mapping.end <= mapping.start)
            fail("a mapping that ends before it starts");
    }
    for (const MappedModule &module : mappedModules(mappings)) {
        if (module.end <= module.base || !module.path.startsWith('/'))
            fail("a module without extent or path");
        // The base must lie in a mapping of offset 0. In the seed, 55d0c0a00000 does, while
        // 55d0c0a02000 lies in a mapping of offset 2000 and would be reported.
        const ProcessMapping *first = mappingAt(mappings, module.base);
        if (!first || first->offset != 0)
            fail("a module that does not start at a mapping of its file's start");
    }
}

std::vector<NamedInput> processMapsSeeds()
{
    // Besides files mapped in several parts, the text has entries that must not become modules.
    // The [vdso] line has offset 0 like the start of a file, but its name does not begin with a
    // slash. One path also carries the "(deleted)" suffix.
    return {{QStringLiteral("program"),
             QByteArray("55d0c0a00000-55d0c0a02000 r--p 00000000 08:01 1234 /usr/bin/corvane-app\n"
                        "55d0c0a02000-55d0c0a05000 r-xp 00002000 08:01 1234 /usr/bin/corvane-app\n"
                        "55d0c0a05000-55d0c0a06000 rw-p 00005000 08:01 1234 /usr/bin/corvane-app\n"
                        "55d0c1000000-55d0c1021000 rw-p 00000000 00:00 0          [heap]\n"
                        "7f0000000000-7f0000028000 r--p 00000000 fe:00 332       /usr/lib/x86_64-linux-gnu/libc.so.6\n"
                        "7f0000028000-7f000019d000 r-xp 00028000 fe:00 332       /usr/lib/x86_64-linux-gnu/libc.so.6\n"
                        "7f00001a0000-7f00001a2000 r-xp 00000000 00:00 0          [vdso]\n"
                        "7f0000200000-7f0000201000 r-xp 00000000 08:01 77 /tmp/gone.so (deleted)\n"
                        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0          [stack]\n")}};
}

// The base of b.so, 7fff8000, falls within the first line's range of 7fff7000 to 8fff7000. The
// line of a.so starts at 1000 after much higher addresses, so a lookup cannot count on ascending
// starts in the text.
std::vector<NamedInput> processMapsRegressions()
{
    // Mappings out of order: a module's base then lies in an earlier mapping.
    return {{QStringLiteral("overlapping"),
             QByteArray("7fff7000-8fff7000 rw-p 00000000 00:00 0 \n"
                        "8fff7000-2008fff7000 ---p 00000000 00:00 0 \n"
                        "1000-9000 r-xp 00000000 08:01 7 /lib/a.so\n"
                        "7fff8000-7fff9000 r--p 00000000 08:01 8 /lib/b.so\n")}};
}

// ---- elf-build-id: any bytes as a program file.

void runElfBuildId(const uint8_t *data, size_t size)
{
    QBuffer file;
    file.setData(bytesOf(data, size));
    file.open(QIODevice::ReadOnly);
    const QByteArray id = elfBuildId(&file);
    // An empty identifier passes, as most inputs hold no build id. One that was found is a part of
    // the file and so cannot be longer than it.
    if (id.size() > int(size))
        fail("an identifier longer than the file");
}

// A minimal 64-bit ELF file: the header, one PT_NOTE program header and the GNU build-id note.
std::vector<NamedInput> elfBuildIdSeeds()
{
    // Room for the 64-byte ELF header and one 56-byte program header, 120 bytes in all, filled by
    // the two memcpy calls below.
    QByteArray file(64 + 56, '\0');
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    // The program header follows the ELF header directly, so this must agree with the offset 64 of
    // the second memcpy.
    header.e_phoff = 64;
    header.e_ehsize = 64;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 1;
    std::memcpy(file.data(), &header, sizeof header);
    const QByteArray id = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f001234567");
    // The name size 4 counts the NUL after "GNU", and the identifier has 20 bytes. Both are
    // multiples of 4, so the note needs no padding: 12 + 4 + 20 gives 36 bytes.
    Elf64_Nhdr note{4, uint32_t(id.size()), NT_GNU_BUILD_ID};
    QByteArray notes(reinterpret_cast<const char *>(&note), sizeof note);
    // The explicit length keeps the NUL, at which a QByteArray made from the bare literal would
    // stop.
    notes += QByteArray("GNU\0", 4) + id;
    Elf64_Phdr program{};
    program.p_type = PT_NOTE;
    // Taken while the file holds just the two headers, so it is 120, the place where the notes
    // land when they are appended in the return below. Appending them earlier would make the
    // offset point past them.
    program.p_offset = uint64_t(file.size());
    program.p_filesz = uint64_t(notes.size());
    std::memcpy(file.data() + 64, &program, sizeof program);
    return {{QStringLiteral("build-id-note"), file + notes}};
}

} // namespace

std::vector<Target> crashTargets()
{
    // The last member is null for a target that has no regression inputs.
    return {
        {"crash-information", runCrashInformation, crashInformationSeeds, crashInformationRegressions},
        {"process-maps", runProcessMaps, processMapsSeeds, processMapsRegressions},
        {"elf-build-id", runElfBuildId, elfBuildIdSeeds, nullptr},
    };
}

} // namespace fuzz
