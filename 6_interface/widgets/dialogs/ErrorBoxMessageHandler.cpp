/*
 * Gathers the errors of one operation as lines and leaves showing them to the destructor, so the
 * object's scope decides when the box appears.
 */
#include "widgets/dialogs/ErrorBoxMessageHandler.h"

#include "vortan_core/Log.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

namespace {

constexpr int maxLines = 32;

} // namespace

ErrorBoxMessageHandler::ErrorBoxMessageHandler(QWidget *parent, const QString &title) : m_parent(parent), m_title(title)
{ }

ErrorBoxMessageHandler::~ErrorBoxMessageHandler()
{
    // The guarded pointer reads as null if the parent was destroyed during the operation, so the
    // box never gets a dangling parent.
    if (!m_lines.isEmpty())
        ZentavoMessageBox::critical(m_parent, m_title, m_lines.join(QLatin1Char('\n')));
}

void ErrorBoxMessageHandler::report(const QString &text)
{
    if (m_lines.size() >= maxLines)
        return;
    logMessage(LogPriorities::Error, "%s", qPrintable(text));
    m_lines += text.split(QLatin1Char('\n'));
    // If 30 lines are held and a report brings 5, the 35 are cut to 31 and "..." makes 32, which
    // also closes the early return above to later reports.
    if (m_lines.size() >= maxLines) {
        m_lines.erase(m_lines.begin() + (maxLines - 1), m_lines.end());
        m_lines << QStringLiteral("...");
    }
}
