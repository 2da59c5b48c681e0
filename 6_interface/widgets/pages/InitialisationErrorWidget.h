#pragma once
// The full-screen page shown once after start-up when the hardware bring-up reported failures:
// the processor's picture, the heading "Hardware Failure", the failed components (one per line)
// and a warning, until the operator presses OK or Escape. The caller waits in exec(), a local event
// loop; hiding the page from elsewhere releases it too. The texts are set once when built, the
// headline and the list at each show. Main thread.

#include "widgets/main_window/WindowPage.h"

#include <QEventLoop>
#include <QWidget>

#include <memory>

class DeviceRenderLabel;
class PlatformDefinition;
class QLabel;
class QPushButton;

class InitialisationErrorWidget : public QWidget, public WindowPage
{
public:
    explicit InitialisationErrorWidget(QWidget *parent = nullptr);
    ~InitialisationErrorWidget() override;

    // The mask of failed components (bit by bit, as the hardware reports them) and the picture's
    // platform (none: the outline).
    void setHardwareState(quint32 mask, const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    // Waits until OK, Escape or a hide; a call while one waits returns 0 at once.
    int exec();

    quint32 initResult() const { return m_initResult; }
    bool isWaiting() const { return m_loop.isRunning(); }

    QWidget *widget() override { return this; }
    void setPlatformConfiguration(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform) override;
    int exec(int, bool) override { return exec(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish();

    DeviceRenderLabel *m_renderLabel;
    QLabel *m_headlineLabel;
    QLabel *m_listLabel;
    QPushButton *m_okButton;
    QEventLoop m_loop;
    quint32 m_initResult = 0;
};
