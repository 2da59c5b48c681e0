/*
 * Decides which rows of the fixture library's tree pass, combining the toggles, the search text,
 * the painter's template filter and the project's platform and frame rate. Setters and signal
 * handlers store a value in a member and re-filter; filterAcceptsRow reads those members when the
 * base class asks about a row. acceptsItem judges a row by its own template key, while
 * acceptsDescendant searches below it, so a parent stays visible as long as something under it
 * passes.
 */
#include "models/AddFixtureProxyModel.h"

#include "models/CommittedObjects.h"

#include "appengine/state/StateMachine.h"
#include "appengine/tools/FixturePainter.h"
#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/FixtureLibrary.h"
#include "platform_definitions/PlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QState>

namespace {

// The key assumed for a row that gives no FixTemplateKey.
const FixTemplateKey allOnes(0xFF, 0xFF, 0xFFFF);

// One matching word is enough, ignoring case: the words "led" and "wall" find "Wall Panel". An
// empty word list gives false.
bool contains(const QString &text, const QStringList &words)
{
    for (const QString &word : words)
        if (text.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

AddFixtureProxyModel::AddFixtureProxyModel(PanelTopology *panelTopology, FixturePainter *painter,
                                           StateMachine *stateMachine, QObject *parent)
    : QSortFilterProxyModel(parent), m_panelTopology(panelTopology), m_painter(painter)
{
    if (panelTopology)
        connect(panelTopology, &PanelTopology::onlineTypesChanged, this, [this] {
            // While the toggle is off, online types play no part in the result, and switching it
            // on re-filters anyway.
            if (m_onlineOnly)
                invalidate();
        });
    if (painter)
        connect(painter, &FixturePainter::fixtureTemplateFilterChanged, this, [this] { invalidate(); });
    if (stateMachine && stateMachine->drawArrayState()) {
        // A child of the parallel drawing state is entered and left with it.
        auto *drawing = new QState(stateMachine->drawArrayState());
        connect(drawing, &QState::entered, this, [this] {
            // The flag has to change before invalidate, because re-filtering reads it.
            m_drawingArray = true;
            invalidate();
        });
        connect(drawing, &QState::exited, this, [this] {
            m_drawingArray = false;
            invalidate();
        });
    }
}

AddFixtureProxyModel::~AddFixtureProxyModel() = default;

void AddFixtureProxyModel::setUsedOnly(bool usedOnly)
{
    if (usedOnly == m_usedOnly)
        return;
    m_usedOnly = usedOnly;
    invalidateFilter();
}

void AddFixtureProxyModel::setOnlineOnly(bool onlineOnly)
{
    if (onlineOnly == m_onlineOnly)
        return;
    m_onlineOnly = onlineOnly;
    invalidateFilter();
}

void AddFixtureProxyModel::setSupportedOnly(bool supportedOnly)
{
    if (supportedOnly == m_supportedOnly)
        return;
    m_supportedOnly = supportedOnly;
    invalidateFilter();
}

void AddFixtureProxyModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    // The raw text is kept beside the words because acceptsItem tests the text, not the word list,
    // to tell whether a search is active.
    m_filterText = text;
    m_searchWords = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    invalidate();
}

void AddFixtureProxyModel::projectOpened(const PlatformDefinition &definition)
{
    m_nodeClassesAllowed = (definition.features & PlatformFeature::SubFixtures) != 0;
    const Archive::ConstObjectPtr object = ItemModels::committedObject(canvasPropertiesRef);
    const auto *canvas = object.as<CanvasProperties>();
    // Without canvas properties the rate falls back to 60, the same as the member's initial value.
    m_canvasFrameRate = canvas ? canvas->capacity.frameRate : FrameRate(60.0, false);
    invalidate();
}

void AddFixtureProxyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &signal)
{
    const auto *canvas = signal.newObject.as<CanvasProperties>();
    if (!canvas || canvas->capacity.frameRate == m_canvasFrameRate)
        return;
    // The rate is stored even while the supported toggle is off, so that switching it on later
    // compares against the current canvas.
    m_canvasFrameRate = canvas->capacity.frameRate;
    if (m_supportedOnly)
        invalidate();
}

void AddFixtureProxyModel::fixtureTemplatesChanged()
{
    if (m_usedOnly)
        invalidate();
}

bool AddFixtureProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == 0 || sourceColumn == 5 || sourceColumn == 6;
}

bool AddFixtureProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return acceptsDescendant(sourceRow, sourceParent) || acceptsItem(sourceRow, sourceParent);
}

bool AddFixtureProxyModel::acceptsItem(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const QVariant keyValue = index.data(TemplateKeyRole);
    const FixTemplateKey key = keyValue.canConvert<FixTemplateKey>() ? keyValue.value<FixTemplateKey>() : allOnes;
    if (m_painter && !m_painter->isTemplateAllowed(key))
        return false;
    int projectIndex = -1;
    // projectIndex stays -1 unless the lookup sets it, and the used rule below reads -1 as not
    // used by the project.
    const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(key, &projectIndex);
    if (m_usedOnly && projectIndex == -1)
        return false;
    if (m_onlineOnly && !(m_panelTopology && m_panelTopology->isTypeOnline(key)))
        return false;
    // The rate, class and text rules read the template itself, so a key without one skips them and
    // goes on to the last two checks.
    if (found) {
        if (m_supportedOnly) {
            const double limit = m_canvasFrameRate.actualRate();
            // A maximum of 0 passes whatever the canvas rate is. With a limit of 60, a template
            // with a maximum of 50 is rejected, while 60 and 120 pass.
            if (found->maxFrameRate != 0.0 && found->maxFrameRate < limit)
                return false;
        }
        if (m_drawingArray && found->fixtureClass == FixtureClass::RootNode)
            return false;
        if (!m_nodeClassesAllowed &&
            (found->fixtureClass == FixtureClass::RootNode || found->fixtureClass == FixtureClass::Subdevice))
            return false;
        // With search text the answer for a found template is given here and the base class's own
        // filter is not asked. One word matching any of the three names is enough.
        if (!m_filterText.isEmpty()) {
            const FixtureLibrary *library = FixtureLibrary::instance();
            if (library && contains(library->manufacturerName(key.manufacturerId), m_searchWords))
                return true;
            return contains(found->name, m_searchWords) || contains(found->shortName, m_searchWords);
        }
    }
    // Manufacturer rows carry product 0xFF and stop here; filterAcceptsRow shows them through
    // acceptsDescendant instead.
    if (key.productId == 0xFF)
        return false;
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// Searches depth first and stops at the first row that acceptsItem takes. A row without children
// gives false, which leaves the decision to acceptsItem.
bool AddFixtureProxyModel::acceptsDescendant(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const int children = sourceModel()->rowCount(index);
    for (int child = 0; child < children; ++child)
        if (acceptsItem(child, index) || acceptsDescendant(child, index))
            return true;
    return false;
}
