/*
 * Keeps two sets of fixture links, those to remove from the project and those to add, and turns
 * them into one command on request. The result depends on order: the sets are emptied, the
 * project's links go in, the discovered links are toggled against them, and updateAction then
 * reflects what is left. The action sits in a static pointer that outlives no owner, so methods
 * test it before use.
 */
#include "appengine/tools/TopologyCorrections.h"

#include "commands/CommandExecutor.h"

#include "zentavo_objects/IconFiles.h"

#include <QAction>

QAction *TopologyCorrections::s_correctTopologyAction = nullptr;

TopologyCorrections::TopologyCorrections()
{
    // Only the instance that finds the pointer null creates the action and becomes its parent;
    // another one alive at the same time neither owns it nor is connected to it.
    if (!s_correctTopologyAction) {
        s_correctTopologyAction = new QAction(this);
        s_correctTopologyAction->setIcon(iconFromFiles({QStringLiteral(":/icons/correct_topology_16x16.png"),
                                                        QStringLiteral(":/icons/correct_topology_22x22.png")}));
        s_correctTopologyAction->setEnabled(false);
        connect(s_correctTopologyAction, &QAction::triggered, this, &TopologyCorrections::applyCorrections);
    }
    retranslate();
}

TopologyCorrections::~TopologyCorrections()
{
    // The action is still alive here, because QObject deletes its children after this body; an
    // action owned by another instance is left alone.
    if (s_correctTopologyAction && s_correctTopologyAction->parent() == this)
        s_correctTopologyAction = nullptr;
}

void TopologyCorrections::retranslate()
{
    if (!s_correctTopologyAction || s_correctTopologyAction->parent() != this)
        return;
    s_correctTopologyAction->setText(tr("Correct Topology"));
    s_correctTopologyAction->setToolTip(tr("Correct Topology"));
    s_correctTopologyAction->setStatusTip(tr("Apply all detected corrections to fixture topology"));
}

void TopologyCorrections::clear()
{
    m_linksToRemove.clear();
    m_linksToAdd.clear();
}

void TopologyCorrections::addProjectLink(const FixtureLinkDef &link)
{
    m_linksToRemove.insert(link);
}

void TopologyCorrections::toggleDiscoveredLink(const FixtureLinkDef &link)
{
    // Needs the project's links in place first, and each discovered link once. With A and B in the
    // project and A and C discovered, A is erased as confirmed, B stays to be removed and C is to
    // be added; a second toggle of A would add it.
    if (m_linksToRemove.erase(link) == 0)
        m_linksToAdd.insert(link);
}

void TopologyCorrections::updateAction()
{
    if (s_correctTopologyAction)
        s_correctTopologyAction->setEnabled(!m_linksToRemove.empty() || !m_linksToAdd.empty());
}

bool TopologyCorrections::isTopologyError(quint32 fixtureId, quint8 linkPoint) const
{
    // The set is ordered by fixture and link point first: the first link at or after (fixture,
    // link point, 0) is the only candidate.
    FixtureLinkDef probe;
    probe.fixtureId = fixtureId;
    probe.linkPoint = linkPoint;
    probe.targetId = 0;
    const auto found = m_linksToRemove.lower_bound(probe);
    return found != m_linksToRemove.end() && found->fixtureId == fixtureId && found->linkPoint == linkPoint;
}

void TopologyCorrections::applyCorrections()
{
    if (m_linksToRemove.empty() && m_linksToAdd.empty())
        return;
    // The command gets its own copies, so clearing the sets afterwards does not touch it.
    const FixtureLinkChanges removals(m_linksToRemove.begin(), m_linksToRemove.end());
    const FixtureLinkChanges additions(m_linksToAdd.begin(), m_linksToAdd.end());
    std::unique_ptr<ArchiveCommand> command = std::make_unique<CorrectTopologyCommand>(removals, additions);
    // A refused command stays in the pointer and is deleted with it.
    if (!executeCommand(command))
        return;
    clear();
    if (s_correctTopologyAction)
        s_correctTopologyAction->setEnabled(false);
}
