#pragma once
// The property model of the fixture panel: what the selected fixtures have in common and the
// edits of their position, rotation and lock. Every property is a summary over the selection: a
// value when all selected fixtures agree, an invalid QVariant when they disagree or nothing is
// selected. A grouped fixture's position is shown with its group's offset in the edited preset
// (not its rotation), and edits of the shown position take that offset back out.
//
// Edits refuse (false, no command) without a selected fixture, while any selected fixture or its
// group is locked, while the canvas refuses edits, and for a rotation the hardware cannot show
// (none, or quarter turns only); the lock itself can always be switched. Remote endpoints reach
// the same checks through setValue. The two actions act on the selection as a whole: "Reorient"
// (quarter or half turn, Ctrl+R) and "Change Type..." (through the dialog seam). The application
// has one instance at a time; the class-wide pointers name its actions.
//
// Reads the project only in refresh and the edits; value and flags read the cache. Main thread.

#include "appengine/selection/SelectionSummary.h"
#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/FixtureTemplateNames.h"

#include <QSize>

#include <limits>
#include <memory>

class ArchiveCommand;
class CanvasProperties;
class FixtureLibrary;
class ZentavoSelectionManager;

class FixturePropertyModel : public FixtureModelRole
{
    Q_OBJECT

public:
    enum Property {
        FixtureManufacturer = 0,
        FixtureTypeName = 1,
        FixtureResolution = 2,
        FixtureMaxFrameRate = 3,
        FixtureGroup = 4,
        FixturePositionX = 5,
        FixturePositionY = 6,
        FixtureRotation = 7,
        FixtureLocked = 8,
    };
    enum Action { ChangeTypeAction = 0, ReorientAction = 1 };
    // Property 4 of a selection of ungrouped fixtures, and of mixed groups or none selected.
    static constexpr quint32 Ungrouped = 0xFFFFFFFF;
    static constexpr quint32 MixedGroups = 0xFFFFFFFE;
    // The platform feature that shows fixture frame-rate limits.
    static constexpr quint64 ShowsFrameRateLimits = 0x2000000;

    // The actions of the one instance (null before it is made).
    static QAction *reorientAction;
    static QAction *changeTypeAction;

    // The library is not owned (null: manufacturer names from nowhere); the selection manager is
    // the application's unless one is given.
    FixturePropertyModel(FixtureLibrary *library, QObject *parent, ZentavoSelectionManager *selection = nullptr);
    ~FixturePropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    // Properties 5 and 6 move by the step count (not rounded) times the canvas step size, 7 by
    // the count in degrees.
    bool stepValue(int property, const QVariant &steps) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // The project opened: the hardware's frame-rate display and rotation support, the canvas.
    void attach(const PlatformDefinition &definition);
    void detach() { }
    void projectOpened(const PlatformDefinition &definition) override { attach(definition); }
    void applyCanvasProperties(const CanvasProperties *canvas);
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void fixturesChanged(const Archive::ArrayChangeSignal &change) override;
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    // Recomputes every summary from the selection and announces what changed.
    void refresh() override;

    bool setPositionX(double x);
    bool setPositionY(double y);
    bool setRotation(double degrees);
    bool setLocked(bool locked);
    bool stepPositionX(double steps);
    bool stepPositionY(double steps);
    bool stepRotation(double degrees);
    bool reorient();
    bool changeType();

    double stepSize() const { return m_stepSize; }
    bool editsEnabled() const { return m_editsEnabled; }
    int rotationSupport() const { return m_rotationSupport; }
    const SelectionSummary<FixtureClass> &templateClass() const { return m_templateClass; }

private:
    ZentavoSelectionManager *selection() const;
    bool anySelected() const;
    // Whether an edit of the position (or, with rotation, of the angle by these degrees) may run.
    bool positionEditable() const;
    bool rotationEditable(double degrees) const;
    bool selectionLocked() const;
    bool moveTo(bool alongX, double coordinate);
    bool run(std::unique_ptr<ArchiveCommand> command);

    static constexpr double Mixed = std::numeric_limits<double>::infinity();

    QString m_manufacturer;
    QString m_typeName;
    SelectionSummary<FixtureClass> m_templateClass;
    SelectionSummary<QSize> m_resolution;
    SelectionSummary<double> m_maxFrameRate;
    qint32 m_groupId = -2;
    double m_positionX = Mixed;
    double m_positionY = Mixed;
    double m_rotation = Mixed;
    bool m_locked = false;
    double m_stepSize = 0.0;
    bool m_editsEnabled = true;
    int m_rotationSupport = 2;
    bool m_showMaxFrameRate = false;
    FixtureLibrary *m_library;
    ZentavoSelectionManager *m_selection;
    QAction *m_reorientAction;
    QAction *m_changeTypeAction;
};
