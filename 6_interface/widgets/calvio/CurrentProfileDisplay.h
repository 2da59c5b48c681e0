#pragma once
// The panel-profile value of the processor parameter table: the profile's name in an elided label
// (stretch 1) beside the fixed-size button "Change...", which opens the upload dialog over the
// delegate on the display's window to send another profile. No margins. The delegate (not owned,
// may be null) must outlive the display. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

class ElidedLabel;
class QPushButton;

namespace Calvio {

class OperationDelegate;

namespace Widgets {

class CurrentProfileDisplay : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    CurrentProfileDisplay(OperationDelegate *delegate, QWidget *parent = nullptr);

    void setText(const QString &profileName);
    void setProfileName(const QString &name) { setText(name); }
    QString profileName() const;
    OperationDelegate *context() const { return m_delegate; }
    QPushButton *button() const { return m_button; }
    ElidedLabel *label() const { return m_label; }

    void retranslate() override;

private:
    void handleChangeClicked();

    OperationDelegate *m_delegate;
    ElidedLabel *m_label;
    QPushButton *m_button;
};

} // namespace Widgets
} // namespace Calvio
