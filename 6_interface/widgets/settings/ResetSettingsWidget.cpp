/*
 * Lays out a one-button page and keeps it in step with a shared action. The constructor takes the
 * description from the action's tool tip and subscribes showState to its state changes. Each show
 * then asks whether a project is open, puts a finished action back to idle and sets the warning.
 * The base class must have run setupUi before the constructor body, which uses the layouts and
 * labels at once.
 */
#include "widgets/settings/ResetSettingsWidget.h"

#include "vortan_widgets/FeedbackAction.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

#include <utility>

void Ui::ResetSettingsWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("ResetSettingsWidget"));
    form->resize(400, 300);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    descriptionLabel = new QLabel(form);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLabel->setText(QStringLiteral("Description"));
    gridLayout->addWidget(descriptionLabel, 0, 0);

    actionLayout = new QHBoxLayout;
    actionLayout->setObjectName(QStringLiteral("actionLayout"));
    actionButton = new QToolButton(form);
    actionButton->setObjectName(QStringLiteral("actionButton"));
    actionLayout->addWidget(actionButton);
    warningLabel = new QLabel(form);
    warningLabel->setObjectName(QStringLiteral("warningLabel"));
    warningLabel->setText(QStringLiteral("Unavailable when a project is open"));
    actionLayout->addWidget(warningLabel);
    // Takes the spare width, so the button and the warning stay together at the left.
    actionLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(actionLayout, 1, 0);

    stateLabel = new QLabel(form);
    stateLabel->setObjectName(QStringLiteral("stateLabel"));
    stateLabel->setText(QStringLiteral("State"));
    gridLayout->addWidget(stateLabel, 2, 0);

    // Row 3 takes the spare height and keeps the three rows above it at the top.
    gridLayout->addItem(new QSpacerItem(20, 211, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
}

// The placeholders are set once by setupUi: setting them here again would overwrite, on every
// polish and language change, what the page shows.
void Ui::ResetSettingsWidget::retranslateUi(QWidget *form)
{
    Q_UNUSED(form);
}

ResetSettingsWidget::ResetSettingsWidget(FeedbackAction *action, ProjectOpenQuery projectOpen, QWidget *parent)
    : TranslatableWidget(parent), m_action(action), m_projectOpen(std::move(projectOpen))
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    descriptionLabel->setText(action ? action->toolTip() : QString());
    if (action) {
        // The button mirrors its default action, so enabling or disabling the action in showEvent
        // is enough to switch the button.
        actionButton->setDefaultAction(action);
        connect(action, &FeedbackAction::stateChanged, this, &ResetSettingsWidget::showState);
    } else {
        // Without an action there is nothing to trigger and no signal that could enable the button
        // later.
        actionButton->setEnabled(false);
    }
    warningLabel->clear();
    warningLabel->setProperty("label_style", int(ZentavoStyle::WarningText));
    stateLabel->clear();
}

// m_action is a guarded pointer: once the action is deleted it reads as null and the description
// becomes empty.
void ResetSettingsWidget::retranslate()
{
    // The application object translates the action's own texts.
    descriptionLabel->setText(m_action ? m_action->toolTip() : QString());
}

void ResetSettingsWidget::showEvent(QShowEvent *event)
{
    // Asked once, so the button and the warning agree within one show; an empty query counts as no
    // open project.
    const bool projectOpen = m_projectOpen && m_projectOpen();
    // A busy action keeps its state, so "Please wait..." stays until the operation reports its
    // result.
    if (m_action && m_action->state() != FeedbackAction::Busy) {
        m_action->setState(FeedbackAction::Idle);
        // Going back to idle enables the action, but the operation is refused while a project is
        // open: the button must not offer it then.
        if (projectOpen)
            m_action->setEnabled(false);
    }
    if (projectOpen)
        warningLabel->setText(pageText("Unavailable when a project is open"));
    else
        warningLabel->clear();
    TranslatableWidget::showEvent(event);
}

// metaObject() is virtual, so a derived page with Q_OBJECT is looked up under its own class name:
// "Failed" on the restore page uses the context "RestoreFactorySettingsWidget".
QString ResetSettingsWidget::pageText(const char *text) const
{
    // Each page translates in its own context.
    return QCoreApplication::translate(metaObject()->className(), text);
}

void ResetSettingsWidget::showState(int state)
{
    switch (state) {
    case FeedbackAction::Idle:
        stateLabel->clear();
        break;
    case FeedbackAction::Busy:
        stateLabel->setText(pageText("Please wait..."));
        break;
    case FeedbackAction::Succeeded:
        stateLabel->setText(pageText("Succeeded"));
        break;
    case FeedbackAction::Failed:
        stateLabel->setText(pageText("Failed"));
        break;
    default:
        break;
    }
}
