#pragma once
// The editor of the TCP port on which the unit accepts remote management connections: a spin box
// (1024 to 65535) and an "Override" check box. Without the override the port is left to the unit
// (the management server's default, 37564): the spin box is disabled and shows that default.
// portChanged tells that port() may have changed, editingFinished that the keyboard focus has
// left the editor as a whole (moving between its two children emits nothing). Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>
#include <QtGlobal>

#include <optional>

class QCheckBox;
class QSpinBox;

namespace DirectConnect {

class PortEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    static constexpr int LowestPort = 1024;
    static constexpr int HighestPort = 65535;
    static constexpr quint16 DefaultPort = 37564;

    explicit PortEdit(QWidget *parent = nullptr);
    ~PortEdit() override;

    // Empty while "Override" is unchecked, else the spin box value.
    std::optional<quint16> port() const;
    // Shows the port without the children's own signals; portChanged once when port() changes.
    void setPort(std::optional<quint16> port);

    void retranslate() override;

    QSpinBox *spinBox() const { return m_spinBox; }
    QCheckBox *overrideBox() const { return m_overrideBox; }

signals:
    void portChanged();
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void overrideToggled(bool checked);
    bool childHasFocus() const;

    QSpinBox *m_spinBox;
    QCheckBox *m_overrideBox;
};

} // namespace DirectConnect
