/*
 * Passes the reporter's callbacks on as signals and lets the event loop run after each one. The
 * callbacks are static and get the object back through the pointer registered at construction.
 */
#include "appengine/progress/ZentavoProgressHandler.h"

#include "vortan_core/SoftwareWatchdog.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

ZentavoProgressHandler::ZentavoProgressHandler(QEventLoop::ProcessEventsFlags flags,
                                               std::optional<qint64> maximumTimeMs)
    : m_flags(flags),
      m_maximumTimeMs(maximumTimeMs),
      m_handler(&ZentavoProgressHandler::reportProgress, &ZentavoProgressHandler::reportText, this)
{ }

ZentavoProgressHandler::~ZentavoProgressHandler()
{
    // The reporter's completion report comes after this body, while its members still stand;
    // events must not run into an object being destroyed.
    m_destroying = true;
}

bool ZentavoProgressHandler::isBusy() const
{
    return m_busy || m_handler.stageCount() != 0;
}

void ZentavoProgressHandler::reportProgress(uint64_t done, uint64_t total, void *self)
{
    auto *handler = static_cast<ZentavoProgressHandler *>(self);
    // Set before the signal and the event processing, so code run by either already sees the new
    // state: 3 of 10 is busy, 10 of 10 is not.
    handler->m_busy = done != total;
    kickWatchdog(0);
    emit handler->progress(done, total);
    if (done == total) {
        handler->m_handler.setText(QString());
        handler->m_handler.setDetailText(QString());
    }
    handler->processEvents();
}

void ZentavoProgressHandler::reportText(const QString &text, const QString &detailText, void *self)
{
    auto *handler = static_cast<ZentavoProgressHandler *>(self);
    emit handler->progressInfo(detailText.isEmpty() ? text : text + QStringLiteral(" - ") + detailText);
    handler->processEvents();
}

void ZentavoProgressHandler::processEvents()
{
    if (m_destroying)
        return;
    // The event loop takes the limit as an int, so 3,000,000,000 ms is cut to 2,147,483,647.
    if (m_maximumTimeMs)
        QCoreApplication::processEvents(m_flags, int(std::min<qint64>(*m_maximumTimeMs, INT_MAX)));
    else
        QCoreApplication::processEvents(m_flags);
}
