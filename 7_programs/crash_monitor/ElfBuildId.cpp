/*
 * Walks the program headers of an ELF file and searches each PT_NOTE segment until one yields a
 * non-empty build identifier. A note segment that is too large, unreadable or malformed is passed
 * over, while an unreadable program header ends the search.
 */
#include "crash_monitor/ElfBuildId.h"

#include <QFile>

#include <cstdint>
#include <cstring>
#include <elf.h>

namespace {

// These bound the work a file can ask for: more than 256 headers rejects the file, a note segment
// above 65536 bytes is skipped.
constexpr int MaxProgramHeaders = 256;
constexpr qint64 MaxNoteBytes = 64 * 1024;

bool readAt(QIODevice *device, qint64 offset, void *into, qint64 length)
{
    return offset >= 0 && device->seek(offset) && device->read(static_cast<char *>(into), length) == length;
}

uint32_t align4(uint32_t value)
{
    // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8. A value above 0xFFFFFFFC wraps to 0,
    // which is why buildIdInNotes also compares the raw sizes.
    return (value + 3u) & ~3u;
}

QByteArray buildIdInNotes(const QByteArray &notes)
{
    qint64 at = 0;
    const qint64 size = notes.size();
    while (size - at >= qint64(sizeof(Elf64_Nhdr))) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.constData() + at, sizeof header);
        at += qint64(sizeof header);
        const qint64 nameBytes = align4(header.n_namesz);
        const qint64 descriptionBytes = align4(header.n_descsz);
        if (header.n_namesz > size || header.n_descsz > size || nameBytes + descriptionBytes > size - at)
            return {};
        const char *name = notes.constData() + at;
        // The name size of 4 counts the zero that ends "GNU".
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0)
            return header.n_descsz ? notes.mid(int(at + nameBytes), int(header.n_descsz)) : QByteArray();
        // With a 4-byte name and a 20-byte description the next note starts 12 + 4 + 20 = 36 bytes
        // after this one.
        at += nameBytes + descriptionBytes;
    }
    return {};
}

} // namespace

QByteArray elfBuildId(QIODevice *device)
{
    Elf64_Ehdr header;
    if (!readAt(device, 0, &header, sizeof header))
        return {};
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > MaxProgramHeaders || header.e_phoff > uint64_t(device->size()))
        return {};
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program;
        if (!readAt(device, qint64(header.e_phoff) + qint64(i) * qint64(sizeof program), &program, sizeof program))
            return {};
        if (program.p_type != PT_NOTE || program.p_filesz == 0 || program.p_filesz > uint64_t(MaxNoteBytes) ||
            program.p_offset > uint64_t(device->size()))
            continue;
        QByteArray notes(int(program.p_filesz), '\0');
        if (!readAt(device, qint64(program.p_offset), notes.data(), notes.size()))
            continue;
        const QByteArray id = buildIdInNotes(notes);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QByteArray elfBuildId(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return elfBuildId(&file);
}
