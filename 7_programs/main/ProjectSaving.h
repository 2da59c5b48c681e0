#pragma once
// The pieces of the project's saving that stand on their own: the timing of the auto-save's wait,
// the progress counter that tells a running compression from a stalled one, the one auto-save
// thread with its pending flag, and the file-name helpers of backup and the name prompt.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ProgressReporter;

// How the database write waits for a running compression. Tests shorten both.
struct AutoSaveTiming
{
    // One timed attempt on the database files; the watchdog is kicked between attempts.
    int lockAttemptMs = 1000;
    // How long a compression may go without progress before the wait stops kicking the watchdog
    // (the watchdog override of the write is this long too).
    int stallLimitMs = 60000;
};

// Counts the steps a compression reports (one per archived entry). Written by the compressing
// thread, read by the main thread while it waits; any thread.
class CompressionProgress
{
public:
    // A reporter for one compression that advances this counter; used on the compressing thread.
    std::unique_ptr<ProgressReporter> reporter();
    uint64_t steps() const { return m_steps.load(std::memory_order_relaxed); }
    void step() { m_steps.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_steps{0};
};

// Keeps the database's writes and a compression's read of the database files apart, so that a
// project file holds one written state of the database: a write waits while a compression reads
// those files, and a compression waits for a running write before it reads them. The rest of a
// compression (the resources) runs beside the writes, so a write waits no longer than the copy of
// the database files. Any thread.
class DatabaseFilesGate
{
public:
    // The compressing thread, before it reads the database files; waits for a running write.
    void beginRead();
    void endRead();
    // The writing thread; false when a read still runs after the timeout.
    bool tryBeginWrite(std::chrono::milliseconds timeout);
    void endWrite();

    // Ends the read when it goes out of scope, unless it was ended before.
    class ReadScope
    {
    public:
        explicit ReadScope(DatabaseFilesGate &gate) : m_gate(gate) { m_gate.beginRead(); }
        ~ReadScope() { end(); }
        ReadScope(const ReadScope &) = delete;
        ReadScope &operator=(const ReadScope &) = delete;
        void end()
        {
            if (!m_ended.exchange(true))
                m_gate.endRead();
        }

    private:
        DatabaseFilesGate &m_gate;
        std::atomic<bool> m_ended{false};
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_readers = 0;
    int m_writers = 0;
};

// One thread that runs the auto-save task, with at most one request waiting: requests made while
// a task runs or waits merge into the next run, which compresses the state it finds. The task runs
// on this thread only; request() and the destructor may be called from any other thread.
class AutoSaveThread
{
public:
    explicit AutoSaveThread(std::function<void()> task);
    // Finishes a running task, drops a waiting request, then joins.
    ~AutoSaveThread();
    AutoSaveThread(const AutoSaveThread &) = delete;
    AutoSaveThread &operator=(const AutoSaveThread &) = delete;

    void request();
    // Blocks until no task runs and none waits (tests, benchmarks).
    void waitUntilIdle();

private:
    void run();

    std::function<void()> m_task;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_pending = false;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// The complete base name of the project file, ".bck_", the version text, "." and "zvb":
// Show.zvb with v1.3.2 gives Show.bck_v1.3.2.zvb.
QString backupFileName(const QString &projectPath, const QString &versionText);

// QFile::copy from source to target with the watchdog time-out raised to 60 s meanwhile. Neither
// removes an existing target nor creates folders.
bool copyProjectFile(const QString &source, const QString &target);

// The name prompt's entry as a file name: ".zvb" appended unless the name already ends with it
// (case-sensitively), then the characters that file names may not hold replaced by "_". Empty for
// an empty entry.
QString projectFileNameFromEntry(const QString &entry);
