/*
 * Keeps a stack of open stages and reports a new fraction when the innermost one moves or ends.
 * Ending a stage reports it as complete and pops it; the outer stage does not move by itself, so
 * the task advances it afterwards. A counted stage with steps keeps its position below its count
 * until it ends. Progress reports inside the initial delay are dropped, and no timer sends them
 * later.
 */
#include "vortan_core/ProgressReporter.h"

#include <numeric>

ProgressReporter::ProgressReporter(ProgressCallback progress, TextCallback text, void *userData)
    : m_progressCallback(std::move(progress)),
      m_textCallback(std::move(text)),
      m_userData(userData),
      m_cancelFlag(std::make_shared<std::atomic<bool>>(false))
{ }

ProgressReporter::~ProgressReporter()
{
    // Goes straight to the callback, so the initial delay does not hold it back.
    if (m_progressCallback && !m_stages.empty())
        m_progressCallback(1, 1, m_userData);
}

void ProgressReporter::beginStage(uint64_t steps, unsigned delayMs)
{
    Stage stage;
    stage.count = steps;
    stage.total = steps;
    openStage(std::move(stage), delayMs);
}

void ProgressReporter::beginIndeterminateStage(unsigned delayMs)
{
    Stage stage;
    stage.indeterminateDepth = 1;
    openStage(std::move(stage), delayMs);
}

void ProgressReporter::beginWeightedStage(const std::vector<uint64_t> &weights, unsigned delayMs)
{
    Stage stage;
    stage.count = weights.size();
    stage.weights = weights;
    stage.offsets.resize(weights.size());
    // Each offset is the weight of all steps before it: weights 2, 3, 5 give offsets 0, 2, 5 and a
    // total of 10.
    std::exclusive_scan(weights.begin(), weights.end(), stage.offsets.begin(), uint64_t(0));
    stage.total = std::accumulate(weights.begin(), weights.end(), uint64_t(0));
    openStage(std::move(stage), delayMs);
}

void ProgressReporter::openStage(Stage stage, unsigned delayMs)
{
    if (!m_progressCallback)
        return;
    // Inside an indeterminate stage only the depth grows: inner advances add to that stage's
    // position, and each endStage takes one level back.
    if (!m_stages.empty() && m_stages.back().indeterminateDepth > 0)
        ++m_stages.back().indeterminateDepth;
    else
        m_stages.push_back(std::move(stage));
    // A stage pushed above another opens silently, since at position 0 it adds nothing to the
    // fraction.
    if (m_stages.size() != 1)
        return;
    m_initialDelayMs = delayMs;
    m_startTime = std::chrono::steady_clock::now();
    reportProgress();
    if (m_textCallback)
        reportText();
}

void ProgressReporter::endStage()
{
    if (!m_progressCallback || m_stages.empty())
        return;
    Stage &stage = m_stages.back();
    if (stage.indeterminateDepth > 0) {
        if (--stage.indeterminateDepth > 0)
            return;
        // The counted advances become the stage's size: it now reads as complete.
        stage.count = stage.position;
        stage.total = stage.position;
    } else {
        // A position equal to the count is what reportProgress takes as complete.
        stage.position = stage.count;
    }
    reportProgress();
    m_stages.pop_back();
}

void ProgressReporter::setPosition(uint64_t position)
{
    if (!m_progressCallback || m_stages.empty() || position == 0)
        return;
    Stage &stage = m_stages.back();
    if (position >= stage.count && stage.indeterminateDepth == 0)
        return;
    stage.position = position;
    reportProgress();
}

void ProgressReporter::advance(uint64_t steps)
{
    if (!m_progressCallback || m_stages.empty() || steps == 0)
        return;
    Stage &stage = m_stages.back();
    uint64_t position = stage.position + steps;
    if (stage.indeterminateDepth == 0) {
        // A stage without steps has nowhere to go.
        if (stage.count == 0)
            return;
        // The last step is left for endStage to complete: with 5 steps the position stops at 4,
        // and a one-step stage does not move at all.
        position = std::min(position, stage.count - 1);
        if (position == stage.position)
            return;
    }
    stage.position = position;
    reportProgress();
}

void ProgressReporter::runSteps(const std::vector<std::function<void()>> &steps)
{
    ScopedStage stage(this, steps.size());
    for (const auto &step : steps) {
        step();
        advance(1);
    }
}

void ProgressReporter::setText(const QString &text)
{
    m_text = text;
    if (m_textCallback)
        reportText();
}

void ProgressReporter::setDetailText(const QString &text)
{
    m_detailText = text;
    if (m_textCallback)
        reportText();
}

void ProgressReporter::setTextReportsSuppressed(bool suppressed)
{
    m_textReportsSuppressed = suppressed;
}

void ProgressReporter::cancel()
{
    // Only raises the flag: runSteps does not look at it, so a step that should stop early has to
    // poll isCancelled().
    if (m_cancelFlag)
        m_cancelFlag->store(true);
}

void ProgressReporter::resetCancel()
{
    if (m_cancelFlag)
        m_cancelFlag->store(false);
}

bool ProgressReporter::isCancelled() const
{
    return m_cancelFlag && m_cancelFlag->load();
}

void ProgressReporter::setCancelFlag(CancelFlag flag)
{
    m_cancelFlag = std::move(flag);
}

bool ProgressReporter::insideInitialDelay() const
{
    return !m_stages.empty() && m_initialDelayMs > 0 &&
        std::chrono::steady_clock::now() - m_startTime < std::chrono::milliseconds(m_initialDelayMs);
}

void ProgressReporter::reportProgress()
{
    if (insideInitialDelay())
        return;
    if (m_textReportPending)
        reportText();

    // Each inner stage divides the current step of the one outside it. An outer stage of 4 at
    // position 1 gives 1 of 4; an inner stage of 5 at position 2 makes that 1 * 5 + 2 = 7 of 4 * 5
    // = 20.
    uint64_t done = 0;
    uint64_t total = 1;
    uint64_t scale = 1;
    for (const Stage &stage : m_stages) {
        if (stage.indeterminateDepth > 0) {
            done = stage.position;
            total = 0;
            break;
        }
        done *= stage.total;
        total *= stage.total;
        // Must come before the offsets are read, which have no entry at the count. An inner stage
        // of 5 ending in the example gives 5 + 5 = 10 of 20, the same as outer position 2.
        if (stage.position == stage.count) {
            done += stage.total * scale;
            break;
        }
        const bool weighted = !stage.weights.empty();
        done += (weighted ? stage.offsets[stage.position] : stage.position) * scale;
        // Inner stages fill the weight of this step. Weights 2, 3, 5 at position 1 give 2 of 10;
        // an inner stage at 2 of 4 makes that 2 * 4 + 2 * 3 = 14 of 40.
        if (weighted)
            scale *= stage.weights[stage.position];
    }
    // Nested stages never report 0 % or 100 % of the whole: an inner stage's start or end is
    // somewhere in the middle of the outer one.
    if ((done != 0 && done != total) || m_stages.size() <= 1)
        m_progressCallback(done, total, m_userData);
}

void ProgressReporter::reportText()
{
    if (m_textReportsSuppressed || !m_textCallback)
        return;
    if (insideInitialDelay()) {
        // The texts stay in their members, so a later report delivers the latest ones, not each
        // one set during the delay.
        m_textReportPending = true;
        return;
    }
    m_textCallback(m_text, m_detailText, m_userData);
}

ProgressReporter::ScopedStage::ScopedStage(ProgressReporter *reporter, uint64_t steps) : m_reporter(reporter)
{
    if (m_reporter)
        m_reporter->beginStage(steps);
}

ProgressReporter::ScopedStage::ScopedStage(ProgressReporter *reporter) : m_reporter(reporter)
{
    if (m_reporter)
        m_reporter->beginIndeterminateStage();
}

ProgressReporter::ScopedStage::~ScopedStage()
{
    if (m_reporter)
        m_reporter->endStage();
}
