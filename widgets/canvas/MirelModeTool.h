#pragma once
// The canvas side of the Mirel adjustment mode: while it runs it watches the application's input
// through an application-wide event filter, and it announces the adjustment mode (seam, module or
// panel view) the Mirel mode data reports. This is the small form the canvas needs: it keeps the
// running state and the filter, and passes every event on. GUI thread only.

#include <QObject>

class MirelModeTool : public QObject
{
    Q_OBJECT

public:
    explicit MirelModeTool(QObject *parent = nullptr);
    ~MirelModeTool() override;
    MirelModeTool(const MirelModeTool &) = delete;
    MirelModeTool &operator=(const MirelModeTool &) = delete;

    // Installs the application-wide event filter, when not running.
    void start();
    // Removes the filter and forgets the run.
    void stop();
    // Removes the filter only; the run stays.
    void suspend();
    bool isRunning() const { return m_running; }
    bool isFiltering() const { return m_filtering; }
    void emitModeChange(unsigned mode);

signals:
    void modeChanged(unsigned mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeFilter();

    bool m_running = false;
    bool m_filtering = false;
};
