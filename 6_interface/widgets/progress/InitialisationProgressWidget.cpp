/*
 * Shows start-up progress reported from code that keeps the caller busy: the reporter's callbacks
 * lead to setProgress and setText, which update the page and then process pending events so that
 * it repaints.
 */
#include "widgets/progress/InitialisationProgressWidget.h"

#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QCoreApplication>

namespace {

// Limits each round of event processing, so a steady stream of events cannot hold up the reporting
// work for long.
constexpr int EventProcessingMs = 100;

} // namespace

InitialisationProgressWidget::InitialisationProgressWidget(ProgressReporter *reporter, QWidget *parent)
    : ZentavoProgressWidget(reporter, parent)
{
    setCancelVisible(false);
    if (!reporter)
        return;
    // The callbacks capture nothing; the page reaches them as the user data set below.
    reporter->setProgressCallback([](uint64_t done, uint64_t total, void *page) {
        static_cast<InitialisationProgressWidget *>(page)->setProgress(done, total);
    });
    reporter->setTextCallback([](const QString &text, const QString &detail, void *page) {
        static_cast<InitialisationProgressWidget *>(page)->setText(combinedText(text, detail));
    });
    reporter->setUserData(this);
}

QString InitialisationProgressWidget::combinedText(const QString &text, const QString &detail)
{
    // "Loading" with detail "fonts" gives "Loading - fonts"; an empty detail adds no dash.
    return detail.isEmpty() ? text : text + QStringLiteral(" - ") + detail;
}

void InitialisationProgressWidget::setProgress(quint64 done, quint64 total)
{
    ZentavoProgressWidget::setProgress(done, total);
    kickWatchdog(WatchdogClient::Interface);
    QCoreApplication::processEvents(QEventLoop::AllEvents, EventProcessingMs);
}

void InitialisationProgressWidget::setText(const QString &text)
{
    ZentavoProgressWidget::setText(text);
    QCoreApplication::processEvents(QEventLoop::AllEvents, EventProcessingMs);
}
