#include "widgets/canvas/MirelModeTool.h"

#include <QCoreApplication>

MirelModeTool::MirelModeTool(QObject *parent) : QObject(parent) { }

MirelModeTool::~MirelModeTool()
{
    removeFilter();
}

void MirelModeTool::start()
{
    if (m_running)
        return;
    m_running = true;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_filtering = true;
    }
}

void MirelModeTool::stop()
{
    removeFilter();
    m_running = false;
}

void MirelModeTool::suspend()
{
    removeFilter();
}

void MirelModeTool::emitModeChange(unsigned mode)
{
    emit modeChanged(mode);
}

bool MirelModeTool::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

void MirelModeTool::removeFilter()
{
    if (!m_filtering)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_filtering = false;
}
