/*
 * Builds the x86-64 context record of a thread from one of two sources: the signal context of the
 * crashing thread, or the registers that ptrace reports for a stopped one. Both paths first bring
 * their values into the same Registers form, and one function then lays these out at the record's
 * offsets. Missing floating-point state fails neither path; the record then goes without it and
 * without its flag.
 */
#include "crash_monitor/ThreadContext.h"

#include "crash_monitor/Minidump.h"

#include <cstring>
#include <sys/ptrace.h>
#include <sys/user.h>

namespace {

using namespace Minidump::Amd64;

// The common form of both sources. Everything starts at zero, so a register that a source does not
// supply is written as zero.
struct Registers
{
    // In the order of the context record's integer block.
    uint64_t integer[16] = {}; // rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8 .. r15
    uint64_t rip = 0;
    uint32_t eflags = 0;
    uint16_t segments[6] = {}; // cs, ds, es, fs, gs, ss
    bool haveFloat = false;
    uint8_t floatSave[512] = {};
};

template<typename T> void put(QByteArray &record, size_t offset, T value)
{
    // Copied bytewise, since a position in a byte array need not be aligned for T. The caller
    // keeps offset plus size within the record; it is not checked here.
    std::memcpy(record.data() + offset, &value, sizeof value);
}

void fill(const Registers &registers, ThreadContext &out)
{
    out.record = QByteArray(int(ContextBytes), '\0');
    uint32_t flags = ContextControl | ContextInteger | ContextSegments;
    if (registers.haveFloat) {
        flags |= ContextFloatingPoint;
        std::memcpy(out.record.data() + FloatSaveOffset, registers.floatSave, sizeof registers.floatSave);
        uint32_t mxcsr;
        // MXCSR lies at byte 24 of the FXSAVE area. The record holds it a second time in a field
        // of its own, so both copies come from the same bytes.
        std::memcpy(&mxcsr, registers.floatSave + 24, sizeof mxcsr);
        put(out.record, MxCsrOffset, mxcsr);
    }
    put(out.record, FlagsOffset, flags);
    for (int i = 0; i < 6; ++i)
        put(out.record, SegmentsOffset + size_t(i) * 2, registers.segments[i]);
    put(out.record, EFlagsOffset, registers.eflags);
    for (int i = 0; i < 16; ++i)
        put(out.record, IntegerOffset + size_t(i) * 8, registers.integer[i]);
    put(out.record, RipOffset, registers.rip);
    // Slot 4 is rsp in the integer order above.
    out.stackPointer = registers.integer[4];
    out.instructionPointer = registers.rip;
}

} // namespace

uint16_t minidumpArchitecture()
{
    return Minidump::ProcessorArchitectureAmd64;
}

bool contextFromSignal(const ucontext_t &context, pid_t pid, MemoryReader readMemory, ThreadContext &out)
{
    const greg_t *g = context.uc_mcontext.gregs;
    Registers registers;
    const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                           REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i)
        registers.integer[i] = uint64_t(g[order[i]]);
    registers.rip = uint64_t(g[REG_RIP]);
    registers.eflags = uint32_t(g[REG_EFL]);
    // REG_CSGSFS: cs, gs and fs in its low three 16-bit parts.
    const uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
    // The source packs cs, gs, fs, while the slots run cs, ds, es, fs, gs, ss, so the three parts
    // go to slots 0, 4 and 3. The other slots stay zero on this path.
    registers.segments[0] = uint16_t(csgsfs);
    registers.segments[4] = uint16_t(csgsfs >> 16);
    registers.segments[3] = uint16_t(csgsfs >> 32);
    // The pointer is an address in the crashed process.
    const uint64_t floatState = uint64_t(reinterpret_cast<uintptr_t>(context.uc_mcontext.fpregs));
    // A failed read leaves haveFloat false, and whatever reached the buffer is then not copied
    // into the record.
    if (floatState && readMemory)
        registers.haveFloat = readMemory(pid, floatState, registers.floatSave, sizeof registers.floatSave);
    fill(registers, out);
    return true;
}

bool contextFromTracedThread(pid_t thread, ThreadContext &out)
{
    user_regs_struct regs{};
    if (ptrace(PTRACE_GETREGS, thread, nullptr, &regs) != 0)
        return false;
    Registers registers;
    const uint64_t integer[16] = {regs.rax, regs.rcx, regs.rdx, regs.rbx, regs.rsp, regs.rbp, regs.rsi, regs.rdi,
                                  regs.r8,  regs.r9,  regs.r10, regs.r11, regs.r12, regs.r13, regs.r14, regs.r15};
    std::memcpy(registers.integer, integer, sizeof integer);
    registers.rip = regs.rip;
    registers.eflags = uint32_t(regs.eflags);
    const unsigned long long segments[6] = {regs.cs, regs.ds, regs.es, regs.fs, regs.gs, regs.ss};
    for (int i = 0; i < 6; ++i)
        registers.segments[i] = uint16_t(segments[i]);
    user_fpregs_struct fpregs{};
    static_assert(sizeof fpregs == sizeof registers.floatSave, "the FXSAVE area");
    if (ptrace(PTRACE_GETFPREGS, thread, nullptr, &fpregs) == 0) {
        std::memcpy(registers.floatSave, &fpregs, sizeof fpregs);
        registers.haveFloat = true;
    }
    fill(registers, out);
    return true;
}
