// The memory map parser, the modules found in it and the build identifier of an ELF file.
#include "crash_monitor/ProcessMaps.h"
#include "crash_monitor/ElfBuildId.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Twelve lines in the form of /proc/<pid>/maps, of which eight are usable; the others each break
// one rule of the parser.
const char Maps[] = "55d0c0a00000-55d0c0a02000 r--p 00000000 08:01 1234 /usr/bin/prog\n"
                    "55d0c0a02000-55d0c0a05000 r-xp 00002000 08:01 1234 /usr/bin/prog\n"
                    "55d0c0a05000-55d0c0a06000 rw-p 00005000 08:01 1234 /usr/bin/prog\n"
                    "55d0c1000000-55d0c1021000 rw-p 00000000 00:00 0          [heap]\n"
                    "55d0c1010000-55d0c1011000 r--p 00000000 08:01 5 /inside/the/heap\n"
                    "7f0000000000-7f0000001000 r--p 00001000 08:01 99 /usr/lib/libmid.so\n"
                    "7f0000100000-7f0000101000 r-xp 00000000 08:01 77 /tmp/gone.so (deleted)\n"
                    "7f0000200000-7f0000201000 r-xp 00000000 08:01 55 /usr/lib/lib with space.so\n"
                    "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
                    "garbage line\n"
                    "1000-0800 r--p 00000000 08:01 1 /backwards\n"
                    "ffffffffffffffffff-1 r--p 0 0:0 0\n";

TEST(ProcessMaps, LinesAreReadAndUnreadableOnesPassedOver)
{
    const std::vector<ProcessMapping> mappings = parseProcessMaps(Maps);
    // Four lines are dropped: the mapping that lies inside the heap's range, the garbage, the
    // range whose end 0x800 is below its start 0x1000, and the address of 18 hex digits, which
    // does not fit 64 bits. Index 3 is therefore the heap and index 4 already libmid.so.
    ASSERT_EQ(mappings.size(), 8u);
    EXPECT_EQ(mappings[0].start, 0x55d0c0a00000u);
    EXPECT_EQ(mappings[0].end, 0x55d0c0a02000u);
    EXPECT_TRUE(mappings[0].readable);
    EXPECT_FALSE(mappings[0].executable);
    EXPECT_TRUE(mappings[1].executable);
    EXPECT_EQ(mappings[1].offset, 0x2000u);
    EXPECT_EQ(mappings[1].inode, 1234u);
    EXPECT_EQ(mappings[1].path, QByteArray("/usr/bin/prog"));
    EXPECT_EQ(mappings[3].path, QByteArray("[heap]"));
    EXPECT_EQ(mappings[6].path, QByteArray("/usr/lib/lib with space.so"));
    // The result points into the vector, so it is compared by address and is good only while the
    // vector is unchanged. The address lies 16 bytes into the stack's mapping.
    EXPECT_EQ(mappingAt(mappings, 0x7ffd00000010u), &mappings[7]);
    EXPECT_EQ(mappingAt(mappings, 0x10u), nullptr);
}

TEST(ProcessMaps, ModulesAreFilesMappedFromTheirStartWithTheirFollowingMappings)
{
    const std::vector<MappedModule> modules = mappedModules(parseProcessMaps(Maps));
    // libmid.so is left out because its only mapping starts at file offset 0x1000, gone.so because
    // its file is deleted, and the heap and stack because they are no files. The three mappings of
    // prog become one module, from the first one's start to the last one's end.
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].path, QByteArray("/usr/bin/prog"));
    EXPECT_EQ(modules[0].base, 0x55d0c0a00000u);
    EXPECT_EQ(modules[0].end, 0x55d0c0a06000u);
    EXPECT_EQ(modules[1].path, QByteArray("/usr/lib/lib with space.so"));
}

TEST(ElfBuildId, IsTheGnuNoteOfTheFileAsReadelfShowsIt)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QByteArray id = elfBuildId(program);
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), program});
    if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
        GTEST_SKIP() << "readelf is not available";
    const QByteArray notes = readelf.readAll();
    const int at = notes.indexOf("Build ID: ");
    ASSERT_GE(at, 0) << "the test program has a build identifier";
    // The label is 10 characters long and each byte of the identifier shows as two hex digits, so
    // 20 bytes are compared with 40 characters.
    const QByteArray expected = notes.mid(at + 10, id.size() * 2);
    EXPECT_EQ(id.toHex(), expected);
}

TEST(ElfBuildId, NothingIsReadFromBytesThatAreNoElfFileOrACutOne)
{
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray head = self.read(4096);
    // No bytes, the magic alone, one byte less than the 64-byte header of a 64-bit ELF file, and a
    // full header's length without the magic. The magic is written as two literals because the E
    // would otherwise be read as part of the hex escape.
    for (const QByteArray &bytes : {QByteArray(),
                                    QByteArray("\x7f"
                                               "ELF"),
                                    head.left(63), QByteArray(64, 'x')}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_TRUE(elfBuildId(&buffer).isEmpty());
    }
}

} // namespace
