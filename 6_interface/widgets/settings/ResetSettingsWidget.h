#pragma once
// The form the settings pages of the unit's storage operations share, and their common page: a
// view on one application-wide FeedbackAction that the application object owns and runs. The page
// shows the action's tool tip as its description, offers the action as a button (which follows the
// action's enabled state), warns when a project is open and shows the operation's state as the
// action reports it. The confirmation, the operation and the rules that block it are the
// application object's; the page triggers the action and nothing else.
//
// The state label follows every state change of the action, shown or not: 0 clears it, 1 "Please
// wait...", 2 "Succeeded", 3 "Failed", any other state leaves it. Showing the page sets a finished
// state back to 0 (which enables the action again, except while a project is open) but never
// touches an operation in progress, and reads the project warning anew; the warning is not
// refreshed while the page stays shown.
//
// The action is not owned and may go first; the page then offers nothing. Main thread only.

#include "vortan_widgets/FeedbackAction.h"
#include "widgets/base/TranslatableWidget.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace Ui {
// The shared form. Its three placeholder texts are set once by setupUi and are not translated: the
// pages replace or clear them at construction.
struct ResetSettingsWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *descriptionLabel = nullptr;
    QHBoxLayout *actionLayout = nullptr;
    QToolButton *actionButton = nullptr;
    QLabel *warningLabel = nullptr;
    QLabel *stateLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ResetSettingsWidget : public TranslatableWidget<QWidget, Ui::ResetSettingsWidget>
{
    Q_OBJECT

public:
    // Whether a project is open now; asked each time the page is shown.
    using ProjectOpenQuery = std::function<bool()>;

    ResetSettingsWidget(FeedbackAction *action, ProjectOpenQuery projectOpen, QWidget *parent);

    void retranslate() override;

    FeedbackAction *action() const { return m_action; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState(int state);
    // A text of the page, translated in the context of the page's own class.
    QString pageText(const char *text) const;

    QPointer<FeedbackAction> m_action;
    ProjectOpenQuery m_projectOpen;
};
