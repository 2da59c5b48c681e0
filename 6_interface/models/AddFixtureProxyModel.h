#pragma once
// The add-fixture panel's filter over the fixture library's tree of panel types (manufacturer
// rows with their types beneath): a type row shows when the fixture painter's template filter
// allows its key, and, as the panel's toggles ask, the project uses it ("Used"), it is online on
// the panel network ("Online"), it runs at the canvas frame rate ("Supported"), and it matches a
// word of the search text in its manufacturer's name, Name or ShortName. Root-node types never
// show while the array tool draws, root-node and sub-fixture types only on platforms that take
// them. A manufacturer row shows while one of its types does. Columns "Type", "Resolution" and
// "Maximum Frame Rate" (source columns 0, 5 and 6) are kept.
//
// The tool set owns it; the application sets the source to the library's model and tells it of
// the project (projectOpened, canvasPropertiesChanged, fixtureTemplatesChanged). Main thread only.

#include "zentavo_objects/FrameRate.h"

#include "archive/ObjectChangeSignal.h"

#include <QSortFilterProxyModel>
#include <QStringList>

class FixturePainter;
class PanelTopology;
class PlatformDefinition;
class StateMachine;

class AddFixtureProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // The source's roles: the row's FixTemplateKey (a manufacturer row: family and product 0xFF)
    // and its FixtureClass.
    static constexpr int TemplateKeyRole = Qt::UserRole + 1;
    static constexpr int FixtureClassRole = Qt::UserRole + 2;

    // None is owned; each may be null (its rule then passes). The state follows the machine's
    // array-drawing state.
    AddFixtureProxyModel(PanelTopology *panelTopology, FixturePainter *painter, StateMachine *stateMachine,
                         QObject *parent = nullptr);
    ~AddFixtureProxyModel() override;

    // Each re-filters only when the value changed.
    void setUsedOnly(bool usedOnly);
    void setOnlineOnly(bool onlineOnly);
    void setSupportedOnly(bool supportedOnly);
    // Words are the text's parts between single spaces, empty parts dropped: a text of spaces
    // alone is not empty but has no words, and then no type matches.
    void setFilterText(const QString &text);

    // Takes the platform's sub-fixture capability and the canvas frame rate; always re-filters.
    void projectOpened(const PlatformDefinition &definition);
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &signal);
    void fixtureTemplatesChanged();

    bool acceptsItem(int sourceRow, const QModelIndex &sourceParent) const;
    bool acceptsDescendant(int sourceRow, const QModelIndex &sourceParent) const;

    bool isDrawingArray() const { return m_drawingArray; }
    const FrameRate &canvasFrameRate() const { return m_canvasFrameRate; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    PanelTopology *m_panelTopology;
    FixturePainter *m_painter;
    FrameRate m_canvasFrameRate{60.0, false};
    QString m_filterText;
    QStringList m_searchWords;
    bool m_usedOnly = false;
    bool m_onlineOnly = false;
    bool m_supportedOnly = false;
    bool m_drawingArray = false;
    bool m_nodeClassesAllowed = false;
};
