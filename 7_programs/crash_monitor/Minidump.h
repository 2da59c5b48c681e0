#pragma once
// The minidump file format as standard readers (lldb, the Breakpad and Crashpad processors) load
// it: a 32-byte header, a directory of streams and the streams' data, all little-endian, every
// structure packed; locations are 32-bit file offsets ("RVAs"). Only what the crash-dump server
// writes is named here. Values of the Linux extensions are Breakpad's.

#include <cstddef>
#include <cstdint>

namespace Minidump {

constexpr uint32_t Signature = 0x504D444D; // "MDMP"
constexpr uint32_t Version = 0xA793;

enum StreamType : uint32_t {
    ThreadListStream = 3,
    ModuleListStream = 4,
    MemoryListStream = 5,
    ExceptionStream = 6,
    SystemInfoStream = 7,
    LinuxProcStatusStream = 0x47670004, // the text of /proc/<pid>/status
    LinuxMapsStream = 0x47670009, // the text of /proc/<pid>/maps
};

constexpr uint16_t ProcessorArchitectureAmd64 = 9;
constexpr uint16_t ProcessorArchitectureArm64 = 0x8003; // Breakpad's value
constexpr uint32_t PlatformLinux = 0x8201;
constexpr uint32_t CodeViewElfBuildId = 0x4270454C; // "BpEL", then the build identifier

constexpr size_t HeaderBytes = 32;
constexpr size_t DirectoryEntryBytes = 12;
constexpr size_t ThreadBytes = 48;
constexpr size_t ModuleBytes = 108;
constexpr size_t MemoryDescriptorBytes = 16;
constexpr size_t ExceptionStreamBytes = 168;
constexpr size_t SystemInfoBytes = 56;

// The AMD64 thread context (Windows CONTEXT layout), 1232 bytes.
namespace Amd64 {
constexpr size_t ContextBytes = 1232;
constexpr uint32_t ContextFlags = 0x00100000;
constexpr uint32_t ContextControl = ContextFlags | 0x1; // cs, ss, rsp, rip, eflags
constexpr uint32_t ContextInteger = ContextFlags | 0x2;
constexpr uint32_t ContextSegments = ContextFlags | 0x4;
constexpr uint32_t ContextFloatingPoint = ContextFlags | 0x8;
constexpr size_t FlagsOffset = 48;
constexpr size_t MxCsrOffset = 52;
constexpr size_t SegmentsOffset = 56; // cs, ds, es, fs, gs, ss: six 16-bit values
constexpr size_t EFlagsOffset = 68;
constexpr size_t IntegerOffset = 120; // rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8 .. r15
constexpr size_t RipOffset = 248;
constexpr size_t FloatSaveOffset = 256; // the 512-byte FXSAVE area
} // namespace Amd64

} // namespace Minidump
