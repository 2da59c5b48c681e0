#pragma once
// The full-screen page that covers the unit's own interface while a remote management client
// controls the unit: the processor's picture, a message and one button, the application's take
// control action (which ends the remote client's control; the page itself sends nothing). The
// message follows the action's enabled state, shown or not: enabled asks whether to take control,
// disabled says the unit is busy with a disk operation. Texts in the context "TakeControlWidget".
//
// The picture is the model's remote-control render; where the resources hold none, a plain
// picture with the model's name stands in. A model without a picture (or no platform) leaves the
// picture empty. Main thread.

#include "widgets/main_window/WindowPage.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

class TakeControlWidget : public QWidget, public WindowPage
{
public:
    // The action is not owned and may be null or go first (the button then offers nothing).
    explicit TakeControlWidget(QAction *takeControlAction, QWidget *parent = nullptr);

    // The picture of the model id (0 Casko, 1 Dunlo, 2 Ferro, 3 Varro, 6 Orlen) at its own size;
    // null for any other id.
    static QPixmap remotePicture(int modelId);
    // Picks the picture by the platform's model; no platform: none.
    void setPlatformModel(int modelId);

    QWidget *widget() override { return this; }
    void setPlatformConfiguration(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform) override;

    QLabel *renderLabel() const { return m_renderLabel; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QToolButton *takeControlButton() const { return m_button; }

private:
    void updateMessage();

    QPointer<QAction> m_action;
    QLabel *m_renderLabel;
    QLabel *m_messageLabel;
    QToolButton *m_button;
};
