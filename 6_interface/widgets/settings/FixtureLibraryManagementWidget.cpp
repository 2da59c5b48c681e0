/*
 * Wraps the library view in a page and ties its filter to two inputs, the check box and the
 * project query. A toggle of the box goes straight to the view, while each show event works the
 * filter out again from both, so a project opened or closed while the page was hidden takes effect
 * the next time it is shown. Texts are set at the end of construction and again on each
 * retranslate call.
 */
#include "widgets/settings/FixtureLibraryManagementWidget.h"

#include "appengine/progress/ZentavoProgressHandler.h"
#include "widgets/settings/FixtureLibraryWidget.h"
#include "widgets/settings/ManageFixturePacksAction.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QToolButton>

FixtureLibraryManagementWidget::FixtureLibraryManagementWidget(FixtureLibrary *library,
                                                               ZentavoProgressHandler *progressHandler,
                                                               ProjectOpenQuery projectOpen, QWidget *parent)
    : TranslatableWidget(parent),
      m_projectOpen(std::move(projectOpen)),
      m_libraryWidget(new FixtureLibraryWidget(library, this, progressHandler ? &progressHandler->handler() : nullptr)),
      m_managePacks(new QToolButton(this)),
      m_hideUnused(new QCheckBox(this))
{
    if (m_libraryWidget->layout())
        m_libraryWidget->layout()->setContentsMargins(0, 0, 0, 0);
    if (manageFixturePacksAction)
        m_managePacks->setDefaultAction(manageFixturePacksAction);
    connect(m_hideUnused, &QCheckBox::toggled, m_libraryWidget, &FixtureLibraryWidget::setUnusedTypesHidden);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_managePacks);
    controls->addWidget(m_hideUnused);
    controls->addStretch(1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(controls);
    page->addWidget(m_libraryWidget, 1);

    retranslate();
}

void FixtureLibraryManagementWidget::retranslate()
{
    // The action is an object of its own, so a text set here appears wherever else the action is
    // shown.
    if (manageFixturePacksAction) {
        manageFixturePacksAction->setText(tr("Manage Packs..."));
        manageFixturePacksAction->setToolTip(tr("Manage fixture packs"));
    }
    m_hideUnused->setText(tr("Hide unused fixture types"));
}

void FixtureLibraryManagementWidget::showEvent(QShowEvent *event)
{
    // Calling an empty std::function throws, so the query is tested first; no query counts as no
    // project.
    const bool open = m_projectOpen && m_projectOpen();
    m_hideUnused->setVisible(open);
    // With the box checked but no project open this passes false, which lists everything without
    // touching the check mark.
    m_libraryWidget->setUnusedTypesHidden(open && m_hideUnused->isChecked());
    TranslatableWidget::showEvent(event);
}
