#pragma once
// The page the program shows while it starts: a progress page fed by the start-up's progress
// reporter (it installs itself as the reporter's receiver) without a Cancel button. After every
// report it lets the event loop run for up to 100 ms (queued timers and packets may run in the
// middle of the start-up) and, for progress reports, marks the interface thread alive for the
// software watchdog (client 0), so that the screen stays current and the unit is not reset
// during a long start. The reporter must outlive the page's use of it. Main thread.

#include "widgets/progress/ZentavoProgressWidget.h"

class InitialisationProgressWidget : public ZentavoProgressWidget
{
public:
    explicit InitialisationProgressWidget(ProgressReporter *reporter, QWidget *parent = nullptr);

    void setProgress(quint64 done, quint64 total) override;
    void setText(const QString &text) override;

    // The main text alone, or joined to a non-empty detail text by " - ".
    static QString combinedText(const QString &text, const QString &detail);
};
