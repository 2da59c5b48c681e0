#pragma once
// The full-page waiting screen (ZentavoProgressWidget, object name "workerProgress") over a
// widget's window for as long as the object lives, while slow work runs on another thread
// (runWhileEventsTurn) and the event loop turns: it is window-modal, so the user's input does
// not reach the window meanwhile, and it has no Cancel button. The page shows the heading, the
// text with the current detail ("text - detail") and a busy bar until a count is given.
//
// Main thread. The page is a child of the widget: when the widget is destroyed while the work
// runs, the page goes with it and the calls below do nothing.

#include <QPointer>
#include <QString>

class QWidget;
class ZentavoProgressWidget;

class WorkerProgressPage
{
public:
    WorkerProgressPage(QWidget *over, const QString &heading, const QString &text);
    ~WorkerProgressPage();
    WorkerProgressPage(const WorkerProgressPage &) = delete;
    WorkerProgressPage &operator=(const WorkerProgressPage &) = delete;

    void setProgress(quint64 done, quint64 total);
    void setDetail(const QString &detail);

private:
    QPointer<ZentavoProgressWidget> m_page;
    QString m_text;
};
