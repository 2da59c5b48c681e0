#pragma once
// Turns the progress of a long task, told as a stack of nested stages, into single (done, total)
// reports and text reports through two callbacks, and holds the cancel flag that the task's owner
// may set. A task opens a stage of n steps, advances through it and opens inner stages for the
// work of one step; the reporter folds all open stages into one fraction, so inner code needs no
// knowledge of the outer steps. A total of 0 means indeterminate progress: done then counts the
// advances.
//
// Stage and text operations, and the callbacks, run on the one thread that runs the task
// (receivers that update widgets hand the values on themselves). Only the cancel flag is shared:
// the owner may cancel from any thread and the task polls isCancelled(). Stages open and close
// in last-in, first-out order.

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ProgressReporter
{
public:
    // (done, total, user data)
    using ProgressCallback = std::function<void(uint64_t, uint64_t, void *)>;
    // (text, detail text, user data)
    using TextCallback = std::function<void(const QString &, const QString &, void *)>;
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // Without a progress callback the stage operations do nothing.
    explicit ProgressReporter(ProgressCallback progress = nullptr, TextCallback text = nullptr,
                              void *userData = nullptr);
    // Reports (1, 1) once when a stage is still open.
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    // A stage of steps equal steps. The delay (ms) matters for the outermost stage only: reports
    // inside it are held back.
    void beginStage(uint64_t steps, unsigned delayMs = 0);
    // A stage without a step count; stages begun inside it only nest in it.
    void beginIndeterminateStage(unsigned delayMs = 0);
    // A stage whose steps weigh as given.
    void beginWeightedStage(const std::vector<uint64_t> &weights, unsigned delayMs = 0);
    void endStage();
    // Moves the innermost stage; 0 and positions at or past its count are ignored.
    void setPosition(uint64_t position);
    // Moves the innermost stage on, at most to its last step.
    void advance(uint64_t steps = 1);
    // One stage with a step per function; each is called and advanced past in turn. The stage
    // is closed however the calls end (also by an exception).
    void runSteps(const std::vector<std::function<void()>> &steps);

    // The receivers may be set after construction; a null callback is not called.
    void setProgressCallback(ProgressCallback callback) { m_progressCallback = std::move(callback); }
    void setTextCallback(TextCallback callback) { m_textCallback = std::move(callback); }
    void setUserData(void *userData) { m_userData = userData; }

    void setText(const QString &text);
    void setDetailText(const QString &text);
    void setTextReportsSuppressed(bool suppressed);
    QString text() const { return m_text; }
    QString detailText() const { return m_detailText; }

    // Any thread.
    void cancel();
    void resetCancel();
    bool isCancelled() const;
    // Shares another reporter's or the owner's flag in place of this one's.
    void setCancelFlag(CancelFlag flag);
    CancelFlag cancelFlag() const { return m_cancelFlag; }

    // The number of open stages (indeterminate nesting not counted).
    size_t stageCount() const { return m_stages.size(); }

    // Opens a stage on a reporter that may be null and ends it when the scope ends.
    class ScopedStage
    {
    public:
        ScopedStage(ProgressReporter *reporter, uint64_t steps);
        // An indeterminate stage.
        explicit ScopedStage(ProgressReporter *reporter);
        ~ScopedStage();
        ScopedStage(const ScopedStage &) = delete;
        ScopedStage &operator=(const ScopedStage &) = delete;

    private:
        ProgressReporter *m_reporter;
    };

private:
    struct Stage
    {
        uint64_t position = 0;
        uint64_t count = 0;
        std::vector<uint64_t> weights;
        std::vector<uint64_t> offsets;
        uint64_t total = 0;
        int indeterminateDepth = 0;
    };

    // Appends the stage unless the innermost is indeterminate (which then only nests deeper).
    void openStage(Stage stage, unsigned delayMs);
    bool insideInitialDelay() const;
    void reportProgress();
    void reportText();

    ProgressCallback m_progressCallback;
    TextCallback m_textCallback;
    void *m_userData;
    std::vector<Stage> m_stages;
    QString m_text;
    QString m_detailText;
    bool m_textReportsSuppressed = false;
    std::chrono::steady_clock::time_point m_startTime;
    unsigned m_initialDelayMs = 0;
    bool m_textReportPending = false;
    CancelFlag m_cancelFlag;
};
