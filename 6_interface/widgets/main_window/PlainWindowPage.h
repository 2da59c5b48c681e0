#pragma once
// The stand-in of a screen that is not built yet: a heading on a plain page, with a "Close" button
// while it runs.
// Its exec runs a local event loop until the button is clicked or an empty platform configuration
// arrives, and, for a page made to end when hidden, until the page is hidden (covered by another
// page or the window hidden), as the screens that run one do; it returns 0. A second exec while
// one runs returns 0 at once. Main thread.

#include "widgets/main_window/WindowPage.h"

#include <QEventLoop>
#include <QWidget>

class QLabel;
class QPushButton;

class PlainWindowPage : public QWidget, public WindowPage
{
public:
    PlainWindowPage(const QString &heading, bool endsWhenHidden, QWidget *parent = nullptr);
    ~PlainWindowPage() override;

    QWidget *widget() override { return this; }
    void setPlatformConfiguration(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform) override;
    int exec(int page, bool showSolo) override;
    bool isRunning() const { return m_loop.isRunning(); }
    // Ends a running exec.
    void finish();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_headingLabel;
    QPushButton *m_closeButton;
    QEventLoop m_loop;
    bool m_endsWhenHidden;
};
