#pragma once
// Ties canvas fixtures to the panels discovered on the panel network. The user picks one string
// (a chain of panels in wiring order); its panels become pending, grouped into blocks of one panel
// type, and each fixture the user then clicks or places is associated with the next pending panel.
// The tool proposes the fixtures already wired after the last chosen one, draws the chain as links
// on the canvas, has the highlight tool identify the next panel on the wall, reports progress
// block by block, takes steps back, and commits the whole chain as one AssociateFixturesCommand.
//
// Items with fixture id -1 stand for fixtures not yet created; the tool deletes them when it drops
// them. A commit that the executor refuses keeps the chain, so the user loses nothing. One
// instance, owned by the tool set and driven by the canvas, the fixture painter and the
// discovered-panels page; main thread only.

#include "appengine/tools/AssociationCanvas.h"
#include "appengine/tools/CanvasLinkTable.h"

#include "topology/PanelTopology.h"

#include "commands/FixtureAssociationCommands.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <vector>

class ArrayToolPropertyModel;
class HighlightTool;
class QAction;
class QPainter;
class QStateMachine;

// The interface state machine as the association tool posts to it.
struct AssociationEvents
{
    QStateMachine *machine = nullptr;
    // Choose string -> associate fixture.
    QEvent::Type associateStringEvent = QEvent::None;
    // Back to choosing a string.
    QEvent::Type addOnlineFixturesEvent = QEvent::None;
};

class AssociationTool : public QObject
{
    Q_OBJECT

public:
    struct PendingPanel
    {
        quint64 nodeAddress = 0;
        FixTemplateKey templateKey;
        QString serialNumber;
    };
    struct Block
    {
        int blockIndex = 0;
        int size = 0;
        FixTemplateKey templateKey;
    };
    struct ChainEntry
    {
        AssociationCanvasItem *item = nullptr;
        int layer = 0;
        int groupNumber = -1;
    };
    // Whether the fixture library offers the panel type; by default its proxy model is asked.
    using LibraryTypeCheck = std::function<bool(const FixTemplateKey &)>;

    AssociationTool(ArrayToolPropertyModel *arrayModel, HighlightTool *highlightTool, PanelTopology *topology,
                    const AssociationEvents &events);
    ~AssociationTool() override;

    // Tests install their own check; an empty function returns to the library's.
    static void setLibraryTypeCheck(LibraryTypeCheck check);

    // Not owned; null until the tool set has built the scene.
    void setCanvasScene(AssociationCanvasScene *scene) { m_scene = scene; }
    AssociationCanvasScene *canvasScene() const { return m_scene; }

    bool beginAssociation(const PanelTopology::PanelInfo &string);
    bool associate(AssociationCanvasItem *item, int layer, bool acceptProposals, bool grouped);
    void associateFixtures(const QList<AssociationCanvasItem *> &items, int layer, bool grouped);
    void appendUnassociated(AssociationCanvasItem *item, int layer, bool grouped);
    void acceptProposals();
    void setHoveredFixture(AssociationCanvasItem *item);
    void setLookAhead(bool on);
    bool canAssociate(const AssociationCanvasItem *item) const;
    // The fixtures of the chain that its commit would create (items with fixture id -1).
    quint64 newFixtureCount() const;
    // Whether the project takes count more fixtures; when not, the checker's text is shown in a
    // critical box with the title. False without a box when the project cannot be read.
    static bool newFixturesFit(quint64 count, const QString &boxTitle);
    void reset();
    void paintLinks(QPainter &painter, const QRectF &exposed) const;

    FixTemplateKey templateKeyAt(int offset) const;
    quint64 currentPanelAddress() const;
    QString currentPanelSerial() const;
    int remainingPanelCount() const;
    int currentRunLength() const;
    // How many strings were begun; the fixture painter tells a new string begun inside the
    // associating state (which the state machine re-enters) from leaving it.
    quint64 beganCount() const { return m_beganCount; }
    unsigned associatedCount() const { return m_associatedCount; }
    unsigned proposalEnd() const { return m_proposalEnd; }
    int pendingCount() const { return int(m_pending.size()); }
    AssociationCanvasItem *hoveredFixture() const { return m_hovered; }
    const std::vector<PendingPanel> &pendingPanels() const { return m_pending; }
    const std::map<int, Block> &blocks() const { return m_blocks; }
    const std::vector<ChainEntry> &chain() const { return m_chain; }
    const CanvasLinkTable &links() const { return m_links; }
    QAction *unwindAction() const { return m_unwindAction; }
    QAction *commitAction() const { return m_commitAction; }
    QAction *discardAction() const { return m_discardAction; }

    void retranslate();

    // What commit hands to the command: each chain entry with its pending panel, new fixtures at
    // their item's position less half a canvas pixel.
    std::list<AssociateFixturesCommand::Input> commitList() const;

public slots:
    void unwind();
    void commit();
    void cancel();

signals:
    void fixtureTemplateChanged(FixTemplateKey fixtureTemplateKey);
    void topologyChanged();
    void progress(size_t currentInBlock, size_t blockSize, size_t blockIndex, size_t blockCount);

private:
    void createActions();
    unsigned position() const { return m_lookAhead ? m_lookAheadIndex : m_associatedCount; }
    bool resolveProposals(bool accept, const AssociationCanvasItem *target);
    void proposeFollowingFixtures();
    bool unwindSteps(int count);
    void markLookAhead(bool mark);
    void updateProgress();
    bool templateMatches(const FixTemplateKey &key, unsigned index) const;
    void linkToPrevious(size_t index, bool confirmed);
    void linkFromParent();
    void addLink(int source, quint8 linkPoint, AssociationCanvasItem *from, int target, AssociationCanvasItem *to,
                 bool confirmed);
    // Drops an item the chain lets go of: a new one is deleted, an existing one loses the bits.
    void releaseItem(AssociationCanvasItem *item, qint32 bits);
    void emitIfKeyChanged(const FixTemplateKey &before);
    void setPendingFixtureCount(int count);
    void post(QEvent::Type type);

    ArrayToolPropertyModel *m_arrayModel;
    HighlightTool *m_highlightTool;
    PanelTopology *m_topology;
    AssociationEvents m_events;
    AssociationCanvasScene *m_scene = nullptr;
    std::vector<PendingPanel> m_pending;
    std::map<int, Block> m_blocks;
    std::vector<ChainEntry> m_chain;
    quint64 m_beganCount = 0;
    unsigned m_associatedCount = 0;
    unsigned m_proposalEnd = 0;
    bool m_lookAhead = false;
    unsigned m_lookAheadIndex = 0;
    AssociationCanvasItem *m_hovered = nullptr;
    int m_groupCounter = 0;
    QList<int> m_steps;
    CanvasLinkTable m_links;
    QAction *m_unwindAction = nullptr;
    QAction *m_commitAction = nullptr;
    QAction *m_discardAction = nullptr;
};
