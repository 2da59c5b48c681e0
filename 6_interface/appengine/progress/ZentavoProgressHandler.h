#pragma once
// The progress of the program's long operations (start-up, opening and saving projects, fixture
// library and firmware work) as Qt signals for the progress pages: an operation is handed
// handler() and reports through it; each report emits progress (done, total) or progressInfo
// (the main text, with " - " and the detail text when there is one), feeds the hardware
// watchdog's client 0 and processes pending events, so the interface stays responsive. The
// completing report (done equal to total) clears both texts, so the last progressInfo of an
// operation is empty. A total of 0 is indeterminate progress; nothing here divides by it.
//
// The event processing lets other work of the thread run inside a report, user input and remote
// requests among them. isBusy is true from a report with done different from total until one with
// done equal to total, and also while a stage of the reporter is open (an indeterminate stage
// reports done equal to total 0 at once): project operations and remote connections refuse to
// start while it is set, so no second operation runs inside the first.
//
// Lives on the thread that drives the operations; no locking of its own.

#include "vortan_core/ProgressReporter.h"

#include <QEventLoop>
#include <QObject>

#include <optional>

class ZentavoProgressHandler : public QObject
{
    Q_OBJECT

public:
    // Without a maximum time, pending events are processed with the flags alone.
    explicit ZentavoProgressHandler(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents,
                                    std::optional<qint64> maximumTimeMs = std::nullopt);
    // Open stages report completion (1 of 1) first; no events are processed then.
    ~ZentavoProgressHandler() override;

    ProgressReporter &handler() { return m_handler; }
    bool isBusy() const;

signals:
    void progress(quint64 progressIndex, quint64 total);
    void progressInfo(const QString &text);

private:
    static void reportProgress(uint64_t done, uint64_t total, void *self);
    static void reportText(const QString &text, const QString &detailText, void *self);
    void processEvents();

    QEventLoop::ProcessEventsFlags m_flags;
    std::optional<qint64> m_maximumTimeMs;
    bool m_busy = false;
    bool m_destroying = false;
    ProgressReporter m_handler;
};
