#include "widgets/pages/ZentavoPagedToolWidget.h"

#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/pages/ZentavoToolPageWidget.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

ZentavoPagedToolWidget::ZentavoPagedToolWidget(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)), m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    connect(m_group, &QActionGroup::triggered, this, &ZentavoPagedToolWidget::onPageActionTriggered);
}

ZentavoPagedToolWidget::~ZentavoPagedToolWidget() = default;

QAction *ZentavoPagedToolWidget::addPage(QWidget *page, const QString &text, const QIcon &icon, int id)
{
    m_stack->addWidget(page);
    auto *action = new QAction(icon, text, page);
    action->setData(id);
    action->setCheckable(true);
    m_actions[id] = action;
    addAction(action);
    m_group->addAction(action);
    return action;
}

QAction *ZentavoPagedToolWidget::action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void ZentavoPagedToolWidget::setCurrentPage(int id, bool noFallback)
{
    if (QAction *stored = action(id))
        stored->activate(QAction::Trigger);
    else if (!noFallback)
        selectFirstAvailablePage();
}

void ZentavoPagedToolWidget::selectFirstAvailablePage()
{
    for (const auto &entry : m_actions)
        if (entry.second->isVisible() && entry.second->isEnabled()) {
            entry.second->activate(QAction::Trigger);
            return;
        }
}

bool ZentavoPagedToolWidget::canLeaveCurrentPage()
{
    QAction *current = action(m_currentId);
    if (!current || !current->parentWidget())
        return true;
    QPointer<QWidget> page = current->parentWidget();
    auto *tool = dynamic_cast<ZentavoToolPageWidget *>(page.data());
    if (!tool || !tool->hasUncommittedChanges())
        return true;

    ZentavoMessageBox box(this);
    box.setWindowTitle(tr("Discard changes"));
    box.setText(tr("There are uncommitted changes."));
    box.setInformativeText(tr("Do you want to commit them?"));
    box.addStandardButton(QDialogButtonBox::Apply);
    box.addStandardButton(QDialogButtonBox::Discard);
    box.addStandardButton(QDialogButtonBox::Cancel);
    const int answer = box.exec();
    // A page destroyed while the box was open has nothing left to keep.
    if (!page)
        return true;
    switch (answer) {
    case QDialogButtonBox::Apply:
        tool->commitChanges();
        return true;
    case QDialogButtonBox::Discard:
        tool->discardChanges();
        return true;
    default:
        return false;
    }
}

void ZentavoPagedToolWidget::onPageActionTriggered(QAction *triggered)
{
    if (!triggered)
        return;
    const int id = triggered->data().toInt();
    if (id == m_currentId)
        return;
    if (canLeaveCurrentPage()) {
        if (QWidget *page = triggered->parentWidget())
            m_stack->setCurrentWidget(page);
        m_currentId = id;
        pageChanged(id);
        return;
    }
    if (QAction *current = action(m_currentId)) {
        const QSignalBlocker blocker(m_group);
        current->setChecked(true);
    }
    update();
}

void ZentavoPagedToolWidget::setVisible(bool visible)
{
    // Hiding a widget that is not shown discards nothing, so it asks nothing.
    if (!visible && isVisible() && !canLeaveCurrentPage())
        return;
    QWidget::setVisible(visible);
}

void ZentavoPagedToolWidget::actionEvent(QActionEvent *event)
{
    QAction *changed = event->action();
    if (event->type() == QEvent::ActionRemoved) {
        // A removed (or destroyed) action is no page action of this widget any more: it can
        // neither be selected again nor be asked about later.
        const bool wasChecked = changed->isChecked();
        for (auto entry = m_actions.begin(); entry != m_actions.end();)
            entry = entry->second == changed ? m_actions.erase(entry) : std::next(entry);
        if (wasChecked)
            selectFirstAvailablePage();
    } else if (event->type() == QEvent::ActionChanged && changed->isChecked() &&
               (!changed->isEnabled() || !changed->isVisible())) {
        selectFirstAvailablePage();
    }
    QWidget::actionEvent(event);
}

void ZentavoPagedToolWidget::pageChanged(int) { }
