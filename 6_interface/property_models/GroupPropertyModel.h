#pragma once
// The property model of the group panel: what the selected groups have in common (name, colour,
// the placement in the edited preset, lock) and the edits of them. Doubles read +infinity while
// the groups disagree and show as an invalid value; the name is empty when the names differ, the
// colour invalid when the colours differ. One unnamed group shows its display name with the
// Placeholder flag.
//
// Every edit builds one group command over the selected groups and returns the executor's
// answer. Placement edits (offset, rotation, rotation centre, snap) are refused while a selected
// group is locked or the canvas refuses edits; name, colour and lock can always be set.
//
// Follows the preset editor's placement changes between attach and detach. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "os/util/Bitvector.h"

#include <QColor>
#include <QMetaObject>
#include <QString>

#include <limits>
#include <memory>

class ArchiveCommand;
class CanvasProperties;
class PresetEditor;
class ZentavoSelectionManager;

class GroupPropertyModel : public GroupModelRole
{
    Q_OBJECT

public:
    enum Property {
        GroupName = 0,
        GroupColour = 1,
        GroupOffsetX = 2,
        GroupOffsetY = 3,
        GroupRotation = 4,
        GroupAnchorX = 5,
        GroupAnchorY = 6,
        GroupAnchorSnap = 7,
        GroupLocked = 8,
    };
    // Snap codes of property 7, combined by OR; 0 is the centre.
    enum SnapEdge : unsigned { SnapTop = 1, SnapLeft = 2, SnapBottom = 4, SnapRight = 8 };
    // The bit of the preset editor's change flags that reports placement changes.
    static constexpr quint32 PlacementChanged = 0x4;

    // The preset editor is not owned (null: nothing followed); the selection manager is the
    // application's unless one is given.
    GroupPropertyModel(PresetEditor *presetEditor, QObject *parent, ZentavoSelectionManager *selection = nullptr);

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    // Steps are truncated towards zero to whole steps.
    bool stepValue(int property, const QVariant &steps) override;
    Flags flags(int property) const override;
    // Nothing to do: the title is translated when read.
    void retranslate() override { }

    void attach(const PlatformDefinition &definition);
    void detach();
    void projectOpened(const PlatformDefinition &definition) override { attach(definition); }
    void projectClosed() override { detach(); }
    void applyCanvasProperties(const CanvasProperties *canvas);
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void groupsChanged(const Archive::ArrayChangeSignal &) override { refresh(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;

public slots:
    // Recomputes the summaries while groups are the selection kind and announces what changed.
    void refresh() override;

public:
    bool setName(const QString &name);
    bool setColour(const QVariant &colour);
    bool setOffsetComponent(bool alongX, double coordinate);
    bool setRotation(double degrees);
    bool setAnchorX(double x);
    bool setAnchorY(double y);
    bool snapAnchor(unsigned code);
    bool setLocked(bool locked);
    bool stepOffsetX(int steps);
    bool stepOffsetY(int steps);
    bool stepRotation(int degrees);
    bool stepAnchorX(int steps);
    bool stepAnchorY(int steps);

    double stepSize() const { return m_stepSize; }
    int rotationSupport() const { return m_rotationSupport; }
    bool editsEnabled() const { return m_editsEnabled; }

private:
    ZentavoSelectionManager *selection() const;
    const Bitvector &selectedGroups() const;
    // Asked of the project, not the cache: a remote endpoint may edit before any refresh.
    bool placementEditable() const;
    bool setAnchor(bool alongX, double coordinate);
    bool run(std::unique_ptr<ArchiveCommand> command);

    static constexpr double Mixed = std::numeric_limits<double>::infinity();

    int m_rotationSupport = 2;
    double m_stepSize = 1.0;
    QString m_name;
    bool m_nameIsDefault = false;
    QColor m_colour;
    double m_offsetX = Mixed;
    double m_offsetY = Mixed;
    double m_rotation = Mixed;
    double m_anchorX = Mixed;
    double m_anchorY = Mixed;
    bool m_locked = false;
    bool m_editsEnabled = true;
    PresetEditor *m_presetEditor;
    ZentavoSelectionManager *m_selection;
    QMetaObject::Connection m_editorConnection;
};
