#pragma once
// The corrections that the topology check found for the links between fixtures: the project's
// links that the discovered network does not confirm (shown on the canvas as topology errors) and
// the discovered links that the project lacks. "Correct Topology" applies both sets as one
// undoable command.
//
// Owned by value by the fixture-topology corrections tool, which refills it on every check; the
// action is process-wide, created by the instance and held in a static. Main thread only.

#include "commands/FixtureTopologyCommands.h"

#include <QObject>

#include <set>

class QAction;

class TopologyCorrections : public QObject
{
    Q_OBJECT

public:
    // Orders by fixture, link point and target, so each set holds an exact link at most once.
    struct ExactOrder
    {
        bool operator()(const FixtureLinkDef &a, const FixtureLinkDef &b) const
        {
            return std::tie(a.fixtureId, a.linkPoint, a.targetId) < std::tie(b.fixtureId, b.linkPoint, b.targetId);
        }
    };
    using LinkSet = std::set<FixtureLinkDef, ExactOrder>;

    TopologyCorrections();
    ~TopologyCorrections() override;

    // Null while no instance exists.
    static QAction *correctTopologyAction() { return s_correctTopologyAction; }

    void retranslate();

    // Empties both sets; the action is left as it is until the next updateAction.
    void clear();
    // A project link that the discovered network does not confirm (until it toggles it back).
    void addProjectLink(const FixtureLinkDef &link);
    // A discovered link: removed from the links to remove when the project holds it, else added
    // to the links to add.
    void toggleDiscoveredLink(const FixtureLinkDef &link);
    // Enabled exactly while either set holds a link.
    void updateAction();

    // Whether a link to remove leaves the fixture at the link point, whatever its target.
    bool isTopologyError(quint32 fixtureId, quint8 linkPoint) const;

    const LinkSet &linksToRemove() const { return m_linksToRemove; }
    const LinkSet &linksToAdd() const { return m_linksToAdd; }

public slots:
    // Both sets as one command; a refused command leaves the sets and the action as they were.
    void applyCorrections();

private:
    static QAction *s_correctTopologyAction;

    LinkSet m_linksToRemove;
    LinkSet m_linksToAdd;
};
