#pragma once
// The safe switch-off page: the processor's picture, "It is now safe to switch off the processor"
// and a Reboot button that reboots the unit. Texts are translated once, in the context
// "ShutdownWidget". Main thread.

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

class ShutdownWidget : public QWidget
{
    Q_OBJECT
public:
    // reboot: what the Reboot button calls (empty: Hardware::reboot).
    explicit ShutdownWidget(QWidget *parent = nullptr, std::function<bool()> reboot = {});

    // The picture of the processor type of the crash client information (not the model id of the
    // style's renders): 0 and 1 Casko, 3 Dunlo, 4 Ferro, 7 Varro, 9 Orlen; any other none.
    void setProcessorType(int type);
    // The resource path of a type's picture; empty for a type without one.
    static QString renderPath(int type);

    QLabel *renderLabel() const { return m_renderLabel; }
    QToolButton *rebootButton() const { return m_rebootButton; }

private:
    QLabel *m_renderLabel;
    QToolButton *m_rebootButton;
};
