/*
 * Builds a minidump in memory and then writes it out. The crashing thread's registers come from
 * the client's message, those of the other threads from ptrace stops that last just while
 * registers and stacks are copied. Stream contents refer to each other by file offset, so
 * contexts, stacks and names are appended first and the lists that point to them afterwards. The
 * crashing thread is record 0 throughout, which the exception stream relies on.
 */
#include "crash_monitor/MinidumpWriter.h"

#include "crash_monitor/ElfBuildId.h"
#include "crash_monitor/Minidump.h"
#include "crash_monitor/ProcessMaps.h"
#include "crash_monitor/ThreadContext.h"
#include "management_app_local/CrashDumpMessage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "minidumps are little-endian and written in host order");

namespace {

constexpr size_t PageBytes = 4096;
// Below the stack pointer the x86-64 ABI lets a function keep data without moving it.
constexpr uint64_t RedZoneBytes = 128;

// True only when the full length was read; a partial transfer counts as a failure. Also serves as
// the memory reader passed to contextFromSignal.
bool readProcessMemory(pid_t pid, uint64_t address, void *into, size_t length)
{
    iovec local{into, length};
    iovec remote{reinterpret_cast<void *>(uintptr_t(address)), length};
    return process_vm_readv(pid, &local, 1, &remote, 1, 0) == ssize_t(length);
}

// Page by page, so that an unreadable page ends the range instead of failing it.
QByteArray readProcessRange(pid_t pid, uint64_t start, uint64_t end)
{
    QByteArray bytes;
    uint64_t at = start;
    while (at < end) {
        // The first chunk ends at the next page boundary, so that later chunks do not straddle
        // pages: 0x1F80 to 0x4000 is read as 0x80, 0x1000 and 0x1000 bytes.
        const size_t chunk = size_t(std::min<uint64_t>(PageBytes - at % PageBytes, end - at));
        const int size = bytes.size();
        bytes.resize(size + int(chunk));
        if (!readProcessMemory(pid, at, bytes.data() + size, chunk)) {
            bytes.resize(size);
            break;
        }
        at += chunk;
    }
    return bytes;
}

// An unreadable file and an empty one give the same result, empty bytes.
QByteArray readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct Location
{
    uint32_t size = 0;
    uint32_t rva = 0;
};

// The file being built in memory; every structure is appended at an 8-byte boundary.
class Builder
{
public:
    uint32_t size() const { return uint32_t(m_bytes.size()); }
    // size() cuts the length to 32 bits, the width of the file's offsets, so write asks this on
    // the full length before it creates the file.
    bool fits() const { return uint64_t(m_bytes.size()) < (uint64_t(1) << 32); }
    const QByteArray &bytes() const { return m_bytes; }

    // The location is taken after the padding, so it points at the data itself: with 13 bytes in
    // the file, three zeros are added and the offset is 16.
    Location append(const QByteArray &data)
    {
        align();
        Location location{uint32_t(data.size()), size()};
        m_bytes.append(data);
        return location;
    }
    // Returns an offset, not a pointer, because a later append can move the buffer. The space is
    // zeroed, so fields that are not put stay zero.
    uint32_t reserve(size_t length)
    {
        align();
        const uint32_t at = size();
        m_bytes.append(int(length), '\0');
        return at;
    }
    // Writes as many bytes as T has, so callers cast to the exact field width. The copy also
    // allows offsets that are not aligned for T. The range must already be reserved; nothing is
    // grown here.
    template<typename T> void put(uint32_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
    }
    void put(uint32_t offset, Location location)
    {
        put(offset, location.size);
        put(offset + 4, location.rva);
    }
    // A MINIDUMP_STRING: the byte length, then UTF-16LE text and a terminating zero.
    uint32_t appendString(const QString &text)
    {
        QByteArray data(4, '\0');
        // The stored length leaves out the terminating zero: "abc" gives 6, followed by 6 bytes of
        // text and 2 zero bytes.
        const uint32_t bytes = uint32_t(text.size()) * 2;
        std::memcpy(data.data(), &bytes, 4);
        data.append(reinterpret_cast<const char *>(text.utf16()), int(bytes));
        data.append(2, '\0');
        return append(data).rva;
    }

private:
    void align()
    {
        while (m_bytes.size() % 8)
            m_bytes.append('\0');
    }
    QByteArray m_bytes;
};

// One thread of the dump. When no mapping holds the stack pointer, stackStart stays 0 and stack
// stays empty, and the thread is still listed.
struct ThreadRecord
{
    pid_t id = 0;
    ThreadContext context;
    uint64_t stackStart = 0;
    QByteArray stack;
};

// A thread in an uninterruptible sleep stops only when it wakes: the dump goes on without it
// rather than wait for it.
constexpr int ThreadStopTimeoutMs = 2000;

bool waitForStop(pid_t thread)
{
    for (int waitedMs = 0; waitedMs <= ThreadStopTimeoutMs; ++waitedMs) {
        int status = 0;
        // __WALL also covers threads, which a plain waitpid on children can leave out; WNOHANG
        // makes the call return at once, so the loop can count its 1 ms sleeps.
        const pid_t waited = waitpid(thread, &status, __WALL | WNOHANG);
        // A status other than stopped means that the thread has ended, so it has no registers to
        // read.
        if (waited == thread)
            return WIFSTOPPED(status);
        if (waited < 0 && errno != EINTR)
            return false;
        usleep(1000);
    }
    return false;
}

// The other threads of the process, held in ptrace stops while the dump is written.
class StoppedThreads
{
public:
    // A thread that fails a step is left out of stopped() and the others go on. The kernel accepts
    // ptrace requests only from the thread that attached, so the object must be built, used and
    // destroyed on one thread.
    StoppedThreads(pid_t pid, pid_t crashingThread)
    {
        const QStringList tasks =
            QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            bool ok = false;
            const pid_t thread = pid_t(task.toInt(&ok));
            // The crashing thread is not traced: its registers at the crash are in the message,
            // while its live ones have moved on into the signal handling.
            if (!ok || thread == crashingThread)
                continue;
            // Seizing attaches without stopping the thread, hence the separate interrupt below. It
            // also fails for a thread that ended after the listing.
            if (ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0)
                continue;
            // Noted before the interrupt, so that the destructor also detaches a thread that was
            // seized but did not stop in time.
            m_threads.push_back(thread);
            if (ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0)
                continue;
            if (waitForStop(thread))
                m_stopped.push_back(thread);
        }
    }
    ~StoppedThreads()
    {
        for (pid_t thread : m_threads)
            ptrace(PTRACE_DETACH, thread, nullptr, nullptr);
    }
    StoppedThreads(const StoppedThreads &) = delete;
    StoppedThreads &operator=(const StoppedThreads &) = delete;

    const std::vector<pid_t> &stopped() const { return m_stopped; }

private:
    std::vector<pid_t> m_threads;
    std::vector<pid_t> m_stopped;
};

void readStack(pid_t pid, const std::vector<ProcessMapping> &mappings, ThreadRecord &thread)
{
    const uint64_t pointer = thread.context.stackPointer;
    const ProcessMapping *mapping = mappingAt(mappings, pointer);
    if (!mapping)
        return;
    // Starts below the stack pointer to include the red zone, rounded down to 16 bytes and kept
    // inside the mapping: 0x7ffc1238 less 0x80 is 0x7ffc11b8, which gives 0x7ffc11b0. The inner
    // minimum keeps a pointer below 128 from wrapping around.
    const uint64_t start = std::max(mapping->start, (pointer - std::min(pointer, RedZoneBytes)) & ~uint64_t(15));
    // The stack grows down, so the callers' frames lie above the pointer; the copy runs up to the
    // mapping's end or StackBytes, whichever comes first.
    const uint64_t end = std::min<uint64_t>(mapping->end, start + MinidumpWriter::StackBytes);
    thread.stackStart = start;
    thread.stack = readProcessRange(pid, start, end);
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool MinidumpWriter::write(const QString &path, pid_t pid, const CrashDump::CrashDumpMessage &message, QString *error)
{
    if (minidumpArchitecture() == 0)
        return fail(error, QStringLiteral("no minidump context for this machine"));
    // An empty map also covers a process that is already gone.
    const QByteArray mapsText = readTextFile(QStringLiteral("/proc/%1/maps").arg(pid));
    if (mapsText.isEmpty())
        return fail(error, QStringLiteral("cannot read the memory map of process %1").arg(pid));
    const std::vector<ProcessMapping> mappings = parseProcessMaps(mapsText);

    // Record 0 is the crashing thread; without its context there is no dump, whereas another
    // thread without one is just left out.
    std::vector<ThreadRecord> threads(1);
    threads[0].id = message.crashingThread;
    if (!contextFromSignal(message.context, pid, readProcessMemory, threads[0].context))
        return fail(error, QStringLiteral("no context of the crashing thread"));
    {
        const StoppedThreads stopped(pid, message.crashingThread);
        for (pid_t thread : stopped.stopped()) {
            ThreadRecord record;
            record.id = thread;
            if (contextFromTracedThread(thread, record.context))
                threads.push_back(record);
        }
        // Read inside this scope, while the other threads are still held, so that their stacks
        // match the registers just taken. Leaving the scope detaches them before the file is put
        // together.
        for (ThreadRecord &thread : threads)
            readStack(pid, mappings, thread);
    }

    // Must equal the number of addStream calls below, as the directory is reserved once: with 7
    // entries of 12 bytes it spans offsets 32 to 116, and one more entry would overwrite the data
    // behind it.
    constexpr uint32_t StreamCount = 7;
    Builder file;
    const uint32_t header = file.reserve(Minidump::HeaderBytes);
    const uint32_t directory = file.reserve(StreamCount * Minidump::DirectoryEntryBytes);
    uint32_t entry = directory;
    // Fills the next directory entry: the type, then size and offset, 12 bytes in all.
    const auto addStream = [&](uint32_t type, Location location) {
        file.put(entry, type);
        file.put(entry + 4, location);
        entry += Minidump::DirectoryEntryBytes;
    };

    // Thread list, with each thread's context and stack.
    std::vector<Location> contexts;
    std::vector<Location> stacks;
    // contexts and stacks get one entry per thread in the same order, so index i means the same
    // thread in all three.
    for (const ThreadRecord &thread : threads) {
        contexts.push_back(file.append(thread.context.record));
        stacks.push_back(file.append(thread.stack));
    }
    {
        // A 32-bit count, then the records without gaps: two threads take 4 + 2 * 48 = 100 bytes,
        // the second starting at list + 52.
        const uint32_t list = file.reserve(4 + threads.size() * Minidump::ThreadBytes);
        file.put(list, uint32_t(threads.size()));
        for (size_t i = 0; i < threads.size(); ++i) {
            const uint32_t at = list + 4 + uint32_t(i * Minidump::ThreadBytes);
            file.put(at, uint32_t(threads[i].id));
            file.put(at + 24, threads[i].stackStart);
            file.put(at + 32, stacks[i]);
            file.put(at + 40, contexts[i]);
        }
        addStream(Minidump::ThreadListStream, {uint32_t(4 + threads.size() * Minidump::ThreadBytes), list});
    }

    // Module list: the mapped program files, named by path, with their build identifiers.
    {
        const std::vector<MappedModule> modules = mappedModules(mappings);
        std::vector<uint32_t> names;
        std::vector<Location> codeViews;
        for (const MappedModule &module : modules) {
            const QString modulePath = QString::fromLocal8Bit(module.path);
            names.push_back(file.appendString(modulePath));
            const QByteArray id = elfBuildId(modulePath);
            if (id.isEmpty()) {
                // An empty location keeps codeViews in step with modules and tells a reader that
                // there is no identifier.
                codeViews.push_back({});
                continue;
            }
            // The signature and the identifier follow each other directly, so a 20-byte identifier
            // makes a 24-byte record.
            QByteArray record(4, '\0');
            const uint32_t signature = Minidump::CodeViewElfBuildId;
            std::memcpy(record.data(), &signature, 4);
            codeViews.push_back(file.append(record + id));
        }
        const uint32_t list = file.reserve(4 + modules.size() * Minidump::ModuleBytes);
        file.put(list, uint32_t(modules.size()));
        for (size_t i = 0; i < modules.size(); ++i) {
            const uint32_t at = list + 4 + uint32_t(i * Minidump::ModuleBytes);
            file.put(at, modules[i].base);
            // The size field has 32 bits; a larger module is capped instead of wrapping to a small
            // size.
            file.put(at + 8, uint32_t(std::min<uint64_t>(modules[i].end - modules[i].base, UINT32_MAX)));
            file.put(at + 20, names[i]);
            file.put(at + 76, codeViews[i]);
        }
        addStream(Minidump::ModuleListStream, {uint32_t(4 + modules.size() * Minidump::ModuleBytes), list});
    }

    // Memory list: the stacks.
    {
        const uint32_t list = file.reserve(4 + threads.size() * Minidump::MemoryDescriptorBytes);
        file.put(list, uint32_t(threads.size()));
        for (size_t i = 0; i < threads.size(); ++i) {
            const uint32_t at = list + 4 + uint32_t(i * Minidump::MemoryDescriptorBytes);
            file.put(at, threads[i].stackStart);
            // Points at the stack bytes appended for the thread list, so each stack is in the file
            // once.
            file.put(at + 8, stacks[i]);
        }
        addStream(Minidump::MemoryListStream, {uint32_t(4 + threads.size() * Minidump::MemoryDescriptorBytes), list});
    }

    // Exception: on Linux the code is the signal number, the flags the signal code.
    {
        const uint32_t at = file.reserve(Minidump::ExceptionStreamBytes);
        file.put(at, uint32_t(message.crashingThread));
        file.put(at + 8, uint32_t(message.signalNumber));
        file.put(at + 12, uint32_t(message.signalInfo.si_code));
        // An address has a meaning for faults such as SIGSEGV; for a signal sent by a process
        // these bytes of the signal information hold other data.
        file.put(at + 24, uint64_t(reinterpret_cast<uintptr_t>(message.signalInfo.si_addr)));
        // The last 8 bytes of the 168-byte stream locate the crashing thread's context, the same
        // one its thread record uses.
        file.put(at + 160, contexts[0]);
        addStream(Minidump::ExceptionStream, {uint32_t(Minidump::ExceptionStreamBytes), at});
    }

    // System information.
    {
        utsname names{};
        uname(&names);
        const QString description =
            QStringLiteral("%1 %2 %3 %4")
                .arg(QString::fromLocal8Bit(names.sysname), QString::fromLocal8Bit(names.release),
                     QString::fromLocal8Bit(names.version), QString::fromLocal8Bit(names.machine));
        const uint32_t version = file.appendString(description);
        const QStringList release = QString::fromLocal8Bit(names.release).split(QLatin1Char('.'));
        // Takes the leading number of one part of the release: "1.2.3-rt4" gives 1, 2 and 3. A
        // part that is absent or not a number gives 0.
        const auto number = [&](int i) {
            return i < release.size() ? uint32_t(release[i].section(QLatin1Char('-'), 0, 0).toUInt()) : 0u;
        };
        const uint32_t at = file.reserve(Minidump::SystemInfoBytes);
        file.put(at, minidumpArchitecture());
        // A one-byte field, so the count is capped at 255; it is 0 when the library cannot tell.
        file.put(at + 6, uint8_t(std::min(255u, std::thread::hardware_concurrency())));
        file.put(at + 8, number(0));
        file.put(at + 12, number(1));
        file.put(at + 16, number(2));
        file.put(at + 20, Minidump::PlatformLinux);
        file.put(at + 24, version);
        addStream(Minidump::SystemInfoStream, {uint32_t(Minidump::SystemInfoBytes), at});
    }

    // Stores the text parsed at the start, so it agrees with the modules and stacks above. The
    // status text is read only now, after the other threads were released.
    addStream(Minidump::LinuxMapsStream, file.append(mapsText));
    addStream(Minidump::LinuxProcStatusStream, file.append(readTextFile(QStringLiteral("/proc/%1/status").arg(pid))));

    // The header comes last but sits at offset 0, reserved first; the fields not set here stay
    // zero.
    file.put(header, Minidump::Signature);
    file.put(header + 4, Minidump::Version);
    file.put(header + 8, StreamCount);
    file.put(header + 12, directory);
    file.put(header + 20, uint32_t(std::time(nullptr)));
    if (!file.fits())
        return fail(error, QStringLiteral("the dump exceeds 4 GiB"));

    // Created new and private: the dump holds the process's memory.
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL makes an existing file an error. That file is left alone, since the unlink below is
    // reached only after this call has created the file.
    const int fd = open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    const char *at = file.bytes().constData();
    size_t left = size_t(file.bytes().size());
    bool written = true;
    while (left > 0) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped; an
        // interrupted call is repeated.
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            written = false;
            break;
        }
        at += put;
        left -= size_t(put);
    }
    // fsync and close stand before the flag so that both run even after a failed write: the
    // descriptor is released, and an error the system reports late still counts.
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    if (!written) {
        // A cut dump is removed, so that a failed write leaves no file that looks like a dump.
        unlink(nativePath.constData());
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}
