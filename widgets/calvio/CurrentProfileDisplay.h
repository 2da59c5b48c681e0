#pragma once
// The panel-profile value of the processor parameter table: the profile's name in an elided label
// (stretch 1) beside a push button, without margins. The context (not owned, may be null) is kept
// for the button's action. Main thread only.

#include <QWidget>

class ElidedProfileLabel;
class QPushButton;

namespace Calvio {

class OperationDelegate;

namespace Widgets {

class CurrentProfileDisplay : public QWidget
{
    Q_OBJECT

public:
    CurrentProfileDisplay(OperationDelegate *context, QWidget *parent = nullptr);

    void setProfileName(const QString &name);
    QString profileName() const;
    OperationDelegate *context() const { return m_context; }
    QPushButton *button() const { return m_button; }

private:
    OperationDelegate *m_context;
    ElidedProfileLabel *m_label;
    QPushButton *m_button;
};

} // namespace Widgets
} // namespace Calvio
