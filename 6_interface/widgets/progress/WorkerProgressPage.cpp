/*
 * Shows a progress page over a widget's window from construction to destruction and passes counts
 * and detail texts on to it. The later calls go through a QPointer, which turns null if the widget
 * takes the page with it.
 */
#include "widgets/progress/WorkerProgressPage.h"

#include "widgets/progress/InitialisationProgressWidget.h"
#include "widgets/progress/ZentavoProgressWidget.h"

#include <QWidget>

WorkerProgressPage::WorkerProgressPage(QWidget *over, const QString &heading, const QString &text) : m_text(text)
{
    m_page = new ZentavoProgressWidget(nullptr, over);
    m_page->setObjectName(QStringLiteral("workerProgress"));
    m_page->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_page->setWindowModality(Qt::WindowModal);
    m_page->setHeading(heading);
    m_page->setText(text);
    m_page->setProgress(0, 0);
    m_page->setCancelVisible(false);
    // A dialog is a window of its own, so it copies the window's rectangle once, here; without a
    // widget it keeps its default geometry.
    if (QWidget *top = over ? over->window() : nullptr)
        m_page->setGeometry(top->geometry());
    m_page->show();
}

WorkerProgressPage::~WorkerProgressPage()
{
    delete m_page.data();
}

void WorkerProgressPage::setProgress(quint64 done, quint64 total)
{
    if (m_page)
        m_page->setProgress(done, total);
}

void WorkerProgressPage::setDetail(const QString &detail)
{
    if (m_page)
        m_page->setText(InitialisationProgressWidget::combinedText(m_text, detail));
}
