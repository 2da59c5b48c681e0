#pragma once
// The corrections that the topology check found for the fixture-to-panel association: each pairs
// a fixture with the node address of the discovered panel it should drive, no fixture and no
// address twice. While corrections exist a standing notification offers to apply all of them and
// the two actions are enabled: "apply selected" applies the corrections of the selected fixtures
// (from the fixture context menu and the main widget's menu alike), "apply all" every correction.
// Applying runs one undoable association command; a refused command keeps every correction.
//
// Owned by value by the fixture-topology corrections tool, which refills it on every check.
// Main thread only.

#include "archive/ArchiveTypes.h"

#include <QObject>

#include <map>

class Bitvector;
class QAction;
class QUuid;

class AssociationCorrections : public QObject
{
    Q_OBJECT

public:
    AssociationCorrections();
    ~AssociationCorrections() override;

    // The identifier of the corrections notification, the same for the whole run.
    static const QUuid &notificationId();

    void retranslate();

    // Ignored when the fixture or the node address already has a correction.
    void addCorrection(Archive::ObjectId fixtureId, quint64 nodeAddress);
    // True when the fixture had a correction.
    bool removeFixture(Archive::ObjectId fixtureId);
    void clear();
    // While blocked, updates wait; unblocking runs one that was asked for.
    void setUpdatesBlocked(bool blocked);

    bool hasCorrections() const { return !m_byFixture.empty(); }
    bool hasCorrectionFor(const Bitvector &fixtureIds) const;
    // Fixture id -> node address, ascending by fixture.
    const std::map<Archive::ObjectId, quint64> &corrections() const { return m_byFixture; }

    // Enables the actions and posts or removes the notification from the corrections and the
    // fixture selection.
    void updateActions();

    QAction *applySelectedAction() const { return m_applySelected; }
    QAction *applyAllAction() const { return m_applyAll; }

public slots:
    // The corrections of the selected fixtures; nothing when no selected fixture has one.
    void applySelectedCorrections();
    // Every correction.
    void applyCorrections();

private:
    // Runs the command over the fixtures' corrections; true when it was pushed.
    bool apply(const std::map<Archive::ObjectId, quint64> &corrections);
    void erase(std::map<Archive::ObjectId, quint64>::iterator entry);

    std::map<Archive::ObjectId, quint64> m_byFixture;
    std::map<quint64, Archive::ObjectId> m_byNode;
    bool m_updatesBlocked = false;
    bool m_updatePending = false;
    QAction *m_applySelected;
    QAction *m_applyAll;
};
