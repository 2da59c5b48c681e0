/*
 * Summarises the selected fixtures into cached values and turns panel edits into archive commands
 * on the same selection. Selection, fixture and canvas changes come in as notifications. The first
 * two lead to refresh, which walks the selected fixtures once, merges what they share and
 * announces only the summaries that differ from the cache. Edits go the other way: each checks its
 * preconditions, builds one command and hands it to run, leaving the summaries to be updated by
 * the next refresh. Shown positions include the group offset of the edited preset, so refresh adds
 * it and moveTo subtracts it.
 */
#include "property_models/FixturePropertyModel.h"

#include "property_models/PropertyValues.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/CommandExecutor.h"
#include "commands/FixturePlacementCommands.h"
#include "commands/FixtureTypeCommands.h"
#include "fixture_library/FixtureLibrary.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QApplication>

#include <cmath>
#include <map>

// Set by the constructor and cleared by the destructor of the instance that owns the actions.
QAction *FixturePropertyModel::reorientAction = nullptr;
QAction *FixturePropertyModel::changeTypeAction = nullptr;

namespace {

// Typed positions and position steps both pass this same key to their move command.
constexpr quint32 NoMergeKey = 0xFFFFFFFF;

// The placement offset and lock of each group one pass meets, read once per pass.
class GroupFacts
{
public:
    // The holder is a member because m_positions points into the preset it holds and must not
    // outlive it. Without an edited preset or its position part, m_positions stays null and every
    // offset is zero.
    GroupFacts() : m_presetHolder(Archive::getObject(editPresetRef))
    {
        const auto *preset = m_presetHolder.as<Preset>();
        m_positions = preset ? preset->positionPreset.get() : nullptr;
    }

    struct Facts
    {
        QPointF offset;
        bool locked = false;
    };

    // Zero and unlocked for an ungrouped fixture.
    const Facts &of(quint32 groupId)
    {
        // One shared default, so the function can return a reference here too.
        static const Facts ungrouped;
        if (groupId == Archive::INVALID_OBJECT)
            return ungrouped;
        // Many fixtures of a selection can share a group, so the preset and the group are looked
        // up once per group id and not once per fixture.
        auto found = m_facts.find(groupId);
        if (found != m_facts.end())
            return found->second;
        // A group that cannot be found counts as unlocked. Its offset is still taken from the
        // preset.
        Facts facts;
        if (m_positions)
            facts.offset = m_positions->groupPlacement(groupId).offset;
        const Archive::ConstObjectPtr group = Archive::getObject(GROUP_ARRAY_ID, groupId);
        if (const auto *stored = group.as<Group>())
            facts.locked = stored->locked;
        // Inserting into a std::map does not move its existing entries, so references handed out
        // earlier stay valid while this object lives.
        return m_facts.emplace(groupId, facts).first->second;
    }

private:
    Archive::ConstObjectPtr m_presetHolder;
    const PositionPreset *m_positions = nullptr;
    std::map<quint32, Facts> m_facts;
};

// Each present fixture of the selection in ascending id, with its group's facts.
template<class Visit> void forEachSelectedFixture(const Bitvector &selection, GroupFacts &groups, Visit visit)
{
    // Ids without a stored fixture are skipped, so a visitor may run fewer times than there are
    // selected ids, or not at all. The holder keeps the fixture alive during the visit, so a
    // visitor must copy what it needs later.
    for (const quint32 id : selection) {
        const Archive::ConstObjectPtr holder = Archive::getObject(FIXTURE_ARRAY_ID, id);
        if (const auto *fixture = holder.as<Fixture>())
            visit(id, *fixture, groups.of(fixture->groupId));
    }
}

// Angles whose whole-number part is a multiple of 90 are quarter turns.
bool isQuarterTurn(double degrees)
{
    // Only the whole part counts: 90.7 becomes 90, leaves remainder 0 and passes, while 45 leaves
    // 45 and fails. Negative angles work too, since -180 gives -0.0, which equals 0.0.
    return std::fmod(std::trunc(degrees), 90.0) == 0.0;
}

} // namespace

using PropertyValues::readDouble;

FixturePropertyModel::FixturePropertyModel(FixtureLibrary *library, QObject *parent, ZentavoSelectionManager *selection)
    : FixtureModelRole(parent),
      m_library(library),
      m_selection(selection),
      m_reorientAction(new QAction(this)),
      m_changeTypeAction(new QAction(this))
{
    m_reorientAction->setObjectName(QStringLiteral("reorientFixtureAction"));
    m_reorientAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_reorientAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reorient_fixture_16x16.png")}));
    // The lambda drops the bool result, because a triggered action has nobody to report a refusal
    // to.
    connect(m_reorientAction, &QAction::triggered, this, [this] { reorient(); });
    m_changeTypeAction->setObjectName(QStringLiteral("changeFixtureTypeAction"));
    connect(m_changeTypeAction, &QAction::triggered, this, [this] { changeType(); });
    // A later instance takes these pointers over, which is why the destructor compares before
    // clearing them.
    reorientAction = m_reorientAction;
    changeTypeAction = m_changeTypeAction;
    // The canvas context menus list both.
    ContextMenuActions::registerAction(ContextMenuActions::Reorient, m_reorientAction);
    ContextMenuActions::registerAction(ContextMenuActions::ChangeType, m_changeTypeAction);
    retranslate();
}

FixturePropertyModel::~FixturePropertyModel()
{
    // Clears the pointer only while it still names this instance's action, so destroying an older
    // model does not wipe out the pointer of a newer one.
    if (reorientAction == m_reorientAction)
        reorientAction = nullptr;
    if (changeTypeAction == m_changeTypeAction)
        changeTypeAction = nullptr;
}

QString FixturePropertyModel::title() const
{
    return tr("Fixture");
}

QVariant FixturePropertyModel::value(int property) const
{
    // Mixed is infinity, which equals itself, so a plain comparison finds it. It leaves the model
    // as an invalid QVariant and never as a number.
    const auto finite = [](double number) { return number == Mixed ? QVariant() : QVariant(number); };
    switch (property) {
    case FixtureManufacturer:
        return m_manufacturer.isEmpty() ? QVariant() : QVariant(m_manufacturer);
    case FixtureTypeName:
        return m_typeName.isEmpty() ? QVariant() : QVariant(m_typeName);
    case FixtureResolution:
        return m_resolution.isSingle() ? QVariant(m_resolution.value()) : QVariant();
    case FixtureMaxFrameRate:
        return m_maxFrameRate.isSingle() ? QVariant(m_maxFrameRate.value()) : QVariant();
    case FixtureGroup:
        // The conversion to unsigned maps the cached -1 to 0xFFFFFFFF (Ungrouped) and -2 to
        // 0xFFFFFFFE (MixedGroups). Unlike the other summaries, this property is therefore valid
        // even when the groups disagree.
        return QVariant(uint(m_groupId));
    case FixturePositionX:
        return finite(m_positionX);
    case FixturePositionY:
        return finite(m_positionY);
    case FixtureRotation:
        return finite(m_rotation);
    case FixtureLocked:
        return m_locked;
    default:
        return QVariant();
    }
}

bool FixturePropertyModel::setValue(int property, const QVariant &value)
{
    double number = 0.0;
    switch (property) {
    case FixturePositionX:
        // The setter runs only after the value was read as a number, so the initial 0.0 can never
        // be applied by accident.
        return PropertyValues::readDouble(value, number) && setPositionX(number);
    case FixturePositionY:
        return PropertyValues::readDouble(value, number) && setPositionY(number);
    case FixtureRotation:
        return PropertyValues::readDouble(value, number) && setRotation(number);
    case FixtureLocked:
        // Only a real bool is accepted. A number or a string is refused even where QVariant could
        // convert it.
        return value.userType() == QMetaType::Bool && setLocked(value.toBool());
    default:
        return false;
    }
}

bool FixturePropertyModel::stepValue(int property, const QVariant &steps)
{
    double count = 0.0;
    // The count is read before the property is looked at, so an unreadable count is refused
    // whatever the property.
    if (!PropertyValues::readDouble(steps, count))
        return false;
    switch (property) {
    case FixturePositionX:
        return stepPositionX(count);
    case FixturePositionY:
        return stepPositionY(count);
    case FixtureRotation:
        return stepRotation(count);
    default:
        return false;
    }
}

AbstractPropertyModel::Flags FixturePropertyModel::flags(int property) const
{
    // A lock and a canvas that refuses edits have the same effect here: the field stays visible
    // but is not enabled.
    const Flags position = m_locked ? Flags(Visible) : m_editsEnabled ? Flags(Enabled | Visible) : Flags(Visible);
    switch (property) {
    case FixtureMaxFrameRate:
        // Platforms without the feature lose only the Visible flag.
        return m_showMaxFrameRate ? Flags(Enabled | Visible) : Flags(Enabled);
    case FixturePositionX:
    case FixturePositionY:
        return position;
    case FixtureRotation:
        // Support 1, quarter turns only, keeps the position's flags and adds the indicator.
        // Support 0 hides the field. Other values behave just like a position.
        if (m_rotationSupport == 1)
            return position | Indicator1;
        if (m_rotationSupport == 0)
            return position & ~Flags(Visible);
        return position;
    default:
        return Flags(Enabled | Visible);
    }
}

QAction *FixturePropertyModel::action(int number)
{
    switch (number) {
    case ChangeTypeAction:
        return m_changeTypeAction;
    case ReorientAction:
        return m_reorientAction;
    default:
        return nullptr;
    }
}

void FixturePropertyModel::retranslate()
{
    m_reorientAction->setText(tr("Reorient"));
    // A single arg call fills both %1 markers, so the tip reads "90° or 180°".
    const QString tip = tr("Change fixture's orientation in steps of 90%1 or 180%1").arg(QChar(0x00B0));
    m_reorientAction->setToolTip(tip);
    m_reorientAction->setStatusTip(tip);
    m_changeTypeAction->setText(tr("Change Type..."));
    m_changeTypeAction->setToolTip(tr("Change the type of the selected fixtures"));
}

void FixturePropertyModel::attach(const PlatformDefinition &definition)
{
    // Each of the following values is compared with its cached copy first, so opening a project on
    // similar hardware sends no needless flag changes.
    const bool showMaxFrameRate = (definition.features & ShowsFrameRateLimits) != 0;
    if (showMaxFrameRate != m_showMaxFrameRate) {
        m_showMaxFrameRate = showMaxFrameRate;
        emitFlagsChanged(FixtureMaxFrameRate);
    }
    const int support = int(definition.rotationSupport());
    if (support != m_rotationSupport) {
        m_rotationSupport = support;
        // The action is hidden where nothing can rotate. reorient checks the support again,
        // because it can also be called directly.
        m_reorientAction->setVisible(support != 0);
        emitFlagsChanged(FixtureRotation);
    }
    // The canvas may have been stored before this model began to listen, so it is read once here.
    // Later changes arrive through canvasPropertiesChanged.
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    applyCanvasProperties(canvas.as<CanvasProperties>());
}

// Without a canvas, edits are enabled and the step is 1. With an interpolated canvas of pitch 2.5,
// three steps move a fixture by 7.5; without interpolation the same three steps move it by 3. A
// pitch of zero or less also falls back to 1.
void FixturePropertyModel::applyCanvasProperties(const CanvasProperties *canvas)
{
    // A position step is one canvas pixel: the pixel pitch where the canvas is interpolated.
    m_stepSize = canvas && canvas->interpolated && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
    const bool editsEnabled = !canvas || canvas->editsEnabled;
    if (editsEnabled != m_editsEnabled) {
        // Stored before the signals, because listeners will ask flags(), which reads this member.
        m_editsEnabled = editsEnabled;
        for (int property : {FixturePositionX, FixturePositionY, FixtureRotation})
            emitFlagsChanged(property);
    }
}

void FixturePropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyCanvasProperties(change.newObject.as<CanvasProperties>());
}

void FixturePropertyModel::fixturesChanged(const Archive::ArrayChangeSignal &)
{
    // The change is not inspected. Any fixture change recomputes the whole summary, and refresh
    // itself filters out what stayed the same.
    refresh();
}

void FixturePropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Changes that concern only other object types cannot alter these summaries.
    if (deselected.hasType(ZentavoSelectionManager::Fixtures) || selected.hasType(ZentavoSelectionManager::Fixtures))
        refresh();
}

void FixturePropertyModel::refresh()
{
    // -2 stands for mixed or nothing selected. The template id is held in 64 bits so that every
    // unsigned 32-bit id fits beside the negative marker.
    qint64 templateId = -2;
    qint32 groupId = -2;
    double x = Mixed;
    double y = Mixed;
    double rotation = Mixed;
    SelectionSummary<FixtureClass> templateClass;
    SelectionSummary<QSize> resolution;
    SelectionSummary<double> maxFrameRate;
    bool locked = false;
    bool first = true;
    // Each template is fetched once per pass. The map also keeps the templates alive for the name
    // lookup after the loop.
    std::map<quint32, Archive::ConstObjectPtr> templates;

    GroupFacts groups;
    // Stands in when there is no selection manager: the loop then visits nothing and the summaries
    // keep their starting values.
    const Bitvector none;
    const Bitvector &fixtures = selection() ? selection()->selection(ZentavoSelectionManager::Fixtures) : none;
    forEachSelectedFixture(fixtures, groups, [&](quint32, const Fixture &fixture, const GroupFacts::Facts &group) {
        auto found = templates.find(fixture.templateId);
        if (found == templates.end())
            found =
                templates.emplace(fixture.templateId, Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId))
                    .first;
        // A fixture whose template is missing adds nothing to the class, resolution and frame
        // rate, but still counts for position, rotation, group and lock.
        if (const auto *fixtureTemplate = found->second.as<FixtureTemplate>()) {
            templateClass.merge(fixtureTemplate->fixtureClass);
            // A template without a pixel size is left out, so it does not turn the resolution of
            // the others into a mixed one. The frame rate below treats 0 the same way.
            if (fixtureTemplate->horizontalPixels != 0 && fixtureTemplate->verticalPixels != 0)
                resolution.merge(QSize(int(fixtureTemplate->horizontalPixels), int(fixtureTemplate->verticalPixels)));
            if (fixtureTemplate->maxFrameRate != 0.0)
                maxFrameRate.merge(fixtureTemplate->maxFrameRate);
        }
        // A stored position of (10, 20) in a group with offset (5, 0) is shown as (15, 20).
        // Fixtures of different groups are thus compared by where they appear, not by their stored
        // numbers.
        const QPointF position = fixture.position + group.offset;
        const qint32 group32 = fixture.groupId == Archive::INVALID_OBJECT ? -1 : qint32(fixture.groupId);
        // The first fixture supplies the candidates and later ones can only knock them out. With x
        // values 10, 12, 10 the second sets Mixed, and the third cannot bring 10 back because it
        // differs from Mixed.
        if (first) {
            templateId = fixture.templateId;
            groupId = group32;
            x = position.x();
            y = position.y();
            rotation = fixture.rotation;
        } else {
            if (templateId != qint64(fixture.templateId))
                templateId = -2;
            if (groupId != group32)
                groupId = -2;
            if (x != position.x())
                x = Mixed;
            if (y != position.y())
                y = Mixed;
            if (rotation != fixture.rotation)
                rotation = Mixed;
        }
        // One locked fixture or group is enough to lock the whole selection.
        locked = locked || fixture.locked || group.locked;
        first = false;
    });

    // The order must follow the property numbers X, Y, rotation, because the loop derives the
    // number to announce by counting up from FixturePositionX.
    const std::pair<double *, double> coordinates[] = {{&m_positionX, x}, {&m_positionY, y}, {&m_rotation, rotation}};
    int property = FixturePositionX;
    for (const auto &[cached, fresh] : coordinates) {
        // Infinity compares equal to itself, so a coordinate that was mixed and still is announces
        // nothing.
        if (*cached != fresh) {
            *cached = fresh;
            emitValueChanged(property);
        }
        ++property;
    }
    // The lock also decides the flags of the three editable fields, so they are announced along
    // with the value.
    if (locked != m_locked) {
        m_locked = locked;
        m_reorientAction->setEnabled(!locked);
        emitValueChanged(FixtureLocked);
        for (int edited : {FixturePositionX, FixturePositionY, FixtureRotation})
            emitFlagsChanged(edited);
    }
    if (groupId != m_groupId) {
        m_groupId = groupId;
        emitValueChanged(FixtureGroup);
    }

    QString manufacturer;
    QString typeName;
    // Names are shown only when all visited fixtures share one template. Resolution and frame rate
    // were merged separately and can still agree across different templates.
    if (templateId >= 0) {
        const auto found = templates.find(quint32(templateId));
        if (const auto *common = found == templates.end() ? nullptr : found->second.as<FixtureTemplate>()) {
            // Without a library the manufacturer stays empty, while the type name still comes from
            // the template.
            manufacturer = m_library ? m_library->manufacturerName(common->key.manufacturerId) : QString();
            typeName = common->name;
        }
    }
    if (manufacturer != m_manufacturer) {
        m_manufacturer = manufacturer;
        emitValueChanged(FixtureManufacturer);
    }
    if (typeName != m_typeName) {
        m_typeName = typeName;
        emitValueChanged(FixtureTypeName);
    }
    if (resolution != m_resolution) {
        m_resolution = resolution;
        emitValueChanged(FixtureResolution);
    }
    if (maxFrameRate != m_maxFrameRate) {
        m_maxFrameRate = maxFrameRate;
        emitValueChanged(FixtureMaxFrameRate);
    }
    if (templateClass != m_templateClass) {
        m_templateClass = templateClass;
        // Enabled when the templates found agree on one class and that class is Fixture. A mixed
        // or empty class summary disables the action.
        m_changeTypeAction->setEnabled(templateClass.isSingle() && templateClass.value() == FixtureClass::Fixture);
    }
}

ZentavoSelectionManager *FixturePropertyModel::selection() const
{
    // The result can be null when no manager was given and the application has none. Callers must
    // test it or call anySelected first.
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

bool FixturePropertyModel::anySelected() const
{
    return selection() && selection()->isSelected(ZentavoSelectionManager::Fixtures, SelectionManager::AnyObject);
}

bool FixturePropertyModel::selectionLocked() const
{
    // Dereferences the selection without a test, so it may run only after anySelected has returned
    // true. It reads the stored fixtures and groups, unlike m_locked, which is as old as the last
    // refresh.
    GroupFacts groups;
    bool locked = false;
    forEachSelectedFixture(selection()->selection(ZentavoSelectionManager::Fixtures), groups,
                           [&](quint32, const Fixture &fixture, const GroupFacts::Facts &group) {
                               locked = locked || fixture.locked || group.locked;
                           });
    return locked;
}

// The order of the tests matters: anySelected guards the null manager for selectionLocked, and the
// walk through the project comes last because it costs the most.
bool FixturePropertyModel::positionEditable() const
{
    // Asked of the project, not the cache: a remote endpoint may edit before any refresh.
    return anySelected() && m_editsEnabled && !selectionLocked();
}

// With support 1, a request for 45 degrees is refused here while 180 goes on to the common checks.
// With support 0 every angle is refused.
bool FixturePropertyModel::rotationEditable(double degrees) const
{
    if (m_rotationSupport == 0 || (m_rotationSupport == 1 && !isQuarterTurn(degrees)))
        return false;
    return positionEditable();
}

bool FixturePropertyModel::run(std::unique_ptr<ArchiveCommand> command)
{
    // Every edit of this model ends here, so the bool its caller receives is the command
    // executor's answer.
    return executeCommand(command);
}

// Puts all selected fixtures at one shown coordinate. Typing x = 100 stores 70 for a fixture whose
// group is offset by 30 and 100 for an ungrouped one, so both appear at 100. The other coordinate
// keeps its stored value.
bool FixturePropertyModel::moveTo(bool alongX, double coordinate)
{
    if (!positionEditable())
        return false;
    GroupFacts groups;
    std::map<quint32, QPointF> targets;
    forEachSelectedFixture(selection()->selection(ZentavoSelectionManager::Fixtures), groups,
                           [&](quint32 id, const Fixture &fixture, const GroupFacts::Facts &group) {
                               QPointF target = fixture.position;
                               if (alongX)
                                   target.setX(coordinate - group.offset.x());
                               else
                                   target.setY(coordinate - group.offset.y());
                               targets[id] = target;
                           });
    // Possible although something is selected, when none of the selected ids has a stored fixture.
    if (targets.empty())
        return false;
    return run(std::make_unique<MoveFixturesCommand>(targets, NoMergeKey));
}

bool FixturePropertyModel::setPositionX(double x)
{
    return moveTo(true, x);
}

bool FixturePropertyModel::setPositionY(double y)
{
    return moveTo(false, y);
}

// Gives every selected fixture the same absolute angle. No group offset is taken out, because the
// shown rotation is the stored one.
bool FixturePropertyModel::setRotation(double degrees)
{
    if (!rotationEditable(degrees))
        return false;
    std::map<quint32, double> angles;
    for (const quint32 id : selection()->selection(ZentavoSelectionManager::Fixtures))
        angles[id] = degrees;
    return run(std::make_unique<RotateFixturesCommand>(angles));
}

bool FixturePropertyModel::setLocked(bool locked)
{
    // Asks only for a selection and not for positionEditable, since that refuses locked fixtures
    // and would make unlocking impossible.
    if (!anySelected())
        return false;
    return run(
        std::make_unique<LockFixturesCommand>(selection()->selection(ZentavoSelectionManager::Fixtures), locked));
}

bool FixturePropertyModel::stepPositionX(double steps)
{
    // No step before the canvas is known (step size 0): nothing would move.
    const double offset = steps * m_stepSize;
    if (offset == 0.0 || !positionEditable())
        return false;
    // This form of the command takes one shift for the whole selection, so fixtures keep their
    // distances to each other. Group offsets need no correction, because a shift changes stored
    // and shown positions by the same amount.
    return run(std::make_unique<MoveFixturesCommand>(selection()->selection(ZentavoSelectionManager::Fixtures),
                                                     QPointF(offset, 0.0), NoMergeKey));
}

bool FixturePropertyModel::stepPositionY(double steps)
{
    const double offset = steps * m_stepSize;
    // An offset of exactly zero is refused first, which avoids both an empty command and the walk
    // through the selection.
    if (offset == 0.0 || !positionEditable())
        return false;
    return run(std::make_unique<MoveFixturesCommand>(selection()->selection(ZentavoSelectionManager::Fixtures),
                                                     QPointF(0.0, offset), NoMergeKey));
}

// The angle is a difference, not a target, and the quarter-turn rule is applied to the step
// itself: with support 1 a step of 90 passes and one of 15 is refused.
bool FixturePropertyModel::stepRotation(double degrees)
{
    if (degrees == 0.0 || !rotationEditable(degrees))
        return false;
    return run(
        std::make_unique<RotateFixturesCommand>(selection()->selection(ZentavoSelectionManager::Fixtures), degrees));
}

bool FixturePropertyModel::reorient()
{
    // There is no angle to test here, so support 1 and above are treated alike and only hardware
    // without rotation refuses.
    if (m_rotationSupport == 0 || !positionEditable())
        return false;
    return run(std::make_unique<ReorientFixturesCommand>(selection()->selection(ZentavoSelectionManager::Fixtures)));
}

bool FixturePropertyModel::changeType()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return false;
    const std::shared_ptr<const FixtureTemplate> currentTemplate = manager->currentFixtureTemplate();
    // Without a current template the dialog starts from a default key.
    const FixTemplateKey current = currentTemplate ? currentTemplate->key : FixTemplateKey();
    const FixTemplateKey chosen =
        Dialogs::current().chooseFixtureType(current, m_templateClass, m_library, QApplication::activeWindow());
    // An incomplete choice, or the type already current, ends without a command.
    if (!chosen.isComplete() || chosen == current)
        return false;
    // The selection is read after the dialog has returned, so the command covers the fixtures
    // selected at that moment.
    return run(
        std::make_unique<ChangeFixtureTypeCommand>(manager->selection(ZentavoSelectionManager::Fixtures), chosen));
}
