/*
 * Keeps a map from editor id to panel and a drag-sortable layout holding the panels the list
 * currently names. Setting a configuration makes the panels through the factory table and leaves
 * them hidden; the list's changed signal then drives a diff whose hunks take panels out of the
 * layout and put others in. Close and pin clicks travel the other way, from the panel's signal
 * through its id to the list. The map, not the widget tree, decides which panels exist and deletes
 * them, since a panel that was never shown has no parent.
 */
#include "property_widgets/PropertyEditorsWidget.h"

#include "property_widgets/FailoverPropertiesWidget.h"
#include "property_widgets/FixturePropertiesWidget.h"
#include "property_widgets/GlobalColourPropertiesWidget.h"
#include "property_widgets/GroupPropertiesWidget.h"
#include "property_widgets/LiveControlPropertiesWidget.h"
#include "property_widgets/PanelPropertiesWidget.h"
#include "property_widgets/PresetPropertiesWidget.h"
#include "property_widgets/PropertiesWidgetContainer.h"
#include "property_widgets/ScalerPropertiesWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/DragBoxLayout.h"
#include "vortan_widgets/DragStopLayoutItem.h"
#include "zentavo_objects/IconFiles.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The panel classes of this library, installed from the start.
std::map<PropertyId, PropertyEditorsWidget::EditorFactory> builtInFactories()
{
    // The lambdas leave the id unnamed because these classes serve a single id; a class serving
    // several would read it to know which panel to make.
    std::map<PropertyId, PropertyEditorsWidget::EditorFactory> factories;
    factories[PropertyIds::Fixture] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new FixturePropertiesWidget(configuration);
    };
    factories[PropertyIds::Group] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new GroupPropertiesWidget(configuration);
    };
    factories[PropertyIds::Failover] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new FailoverPropertiesWidget(configuration);
    };
    factories[PropertyIds::Preset] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new PresetPropertiesWidget(configuration);
    };
    factories[PropertyIds::Scaler] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new ScalerPropertiesWidget(configuration);
    };
    factories[PropertyIds::GlobalColour] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new GlobalColourPropertiesWidget(configuration);
    };
    factories[PropertyIds::Panel] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new PanelPropertiesWidget(configuration);
    };
    factories[PropertyIds::LiveControl] = [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
        return new LiveControlPropertiesWidget(configuration);
    };
    return factories;
}

// Built at the first call and then shared by the columns of the process, so an installed factory
// counts for all of them. The built-in entries are in place before setEditorFactory can replace or
// erase one, since it reaches the table through here.
std::map<PropertyId, PropertyEditorsWidget::EditorFactory> &editorFactories()
{
    static std::map<PropertyId, PropertyEditorsWidget::EditorFactory> factories = builtInFactories();
    return factories;
}

// The order in which a configuration's panels are made.
constexpr PropertyId rebuildOrder[] = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                       14, 15, 16, 17, 19, 20, 21, 30, 31, 25, 23};

// One run of a diff of two id lists: `equal` ids, or a change that removes oldCount ids from
// oldStart and puts newCount ids at newStart; a count of 0 is -1, with its start.
struct Hunk
{
    // Zero-based indexes into the two lists. A hunk that only inserts keeps -1 on the old side,
    // which stops the loop in listChanged from reading oldIds for it.
    int oldStart = -1;
    int oldCount = -1;
    int newStart = -1;
    int newCount = -1;
    bool equal = false;
};

// Longest common subsequence, walked back from the end. {1, 2, 3} turning into {2, 3, 1} gives
// three hunks: one id removed at old 0, two equal ids (old 1, new 0), one id inserted at new 2.
// Panels 2 and 3 stay where they are and 1 moves.
std::vector<Hunk> diff(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds)
{
    const int m = oldIds.size();
    const int n = newIds.size();
    // table[i][j] is the length of the longest common subsequence of the first i old and first j
    // new ids. Row 0 and column 0 stay 0 for an empty prefix, which is why the lists are read at i
    // - 1 and j - 1.
    std::vector<std::vector<int>> table(size_t(m + 1), std::vector<int>(size_t(n + 1), 0));
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) {
            table[size_t(i)][size_t(j)] = oldIds[i - 1] == newIds[j - 1]
                ? table[size_t(i - 1)][size_t(j - 1)] + 1
                : std::max(table[size_t(i - 1)][size_t(j)], table[size_t(i)][size_t(j - 1)]);
        }
    }
    std::vector<Hunk> hunks;
    int i = m;
    int j = n;
    // The end of the run being walked back over, and its kind.
    int runOldEnd = m;
    int runNewEnd = n;
    bool runEqual = false;
    bool inRun = false;
    // The run's ends are exclusive, so an end of 3 and a start of 1 give a count of 2.
    const auto store = [&](int oldStart, int newStart) {
        Hunk hunk;
        hunk.equal = runEqual;
        const int oldCount = runOldEnd - oldStart;
        const int newCount = runNewEnd - newStart;
        hunk.oldStart = oldCount > 0 ? oldStart : -1;
        hunk.oldCount = oldCount > 0 ? oldCount : -1;
        hunk.newStart = newCount > 0 ? newStart : -1;
        hunk.newCount = newCount > 0 ? newCount : -1;
        // The walk goes from back to front, so inserting at the beginning leaves the hunks in list
        // order, which the counting in insertPanel depends on.
        hunks.insert(hunks.begin(), hunk);
    };
    while (i > 0 || j > 0) {
        const bool equalStep = i > 0 && j > 0 && oldIds[i - 1] == newIds[j - 1];
        // A change of kind closes the run. i and j have not moved yet, so they are its start and
        // become the exclusive end of the next run.
        if (inRun && equalStep != runEqual) {
            store(i, j);
            runOldEnd = i;
            runNewEnd = j;
        }
        runEqual = equalStep;
        inRun = true;
        if (equalStep) {
            --i;
            --j;
        } else if (i > 0 && j > 0) {
            // On a tie the new list steps back. For {1, 2} turning into {2, 1} both neighbours are
            // 1, so 2 is matched and stays while 1 moves.
            if (table[size_t(i)][size_t(j - 1)] >= table[size_t(i - 1)][size_t(j)])
                --j;
            else
                --i;
        } else if (i == 0) {
            --j;
        } else {
            --i;
        }
    }
    // Two empty lists never enter the loop and give no hunk; otherwise the run that reaches the
    // front is still open here.
    if (inRun)
        store(0, 0);
    return hunks;
}

} // namespace

PropertyEditorsWidget::PropertyEditorsWidget(PropertyWidgetList *list, QWidget *parent)
    : QScrollArea(parent), m_autoScroll(this, nullptr), m_list(list)
{
    setObjectName(QStringLiteral("propertyEditors"));
    setFrameStyle(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette transparent = palette();
    // Brushes are kept per colour group, so a group left out would keep its own Window brush when
    // the column is in that state.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        transparent.setBrush(group, QPalette::Window, QColor(0, 0, 0, 0));
    setPalette(transparent);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("propertyEditorsContent"));
    // The scroll area takes ownership of the content, and the layout goes with it.
    setWidget(m_content);
    setWidgetResizable(true);
    m_layout = new DragBoxLayout(QBoxLayout::TopToBottom, m_content);
    m_layout->setOption(DragBoxLayout::RaiseOnDrag, true);
    const int spacing = int(dpiScaled(4));
    m_layout->setContentsMargins(spacing, spacing, spacing, spacing);
    m_layout->setSpacing(spacing);
    // Panels always stand in front of these two.
    m_layout->addItem(new DragStopLayoutItem);
    // insertPanel clamps its index to count() - 2 for these two items; another trailing item needs
    // that number changed too.
    m_layout->addStretch(1);

    if (list) {
        connect(list, &PropertyWidgetList::changed, this, &PropertyEditorsWidget::listChanged);
        connect(list, &PropertyWidgetList::activated, this, &PropertyEditorsWidget::listActivated);
    }
    // Scrolling moves the panels under a pointer that may be standing still, so no mouse move
    // would tell the layout about it during a drag.
    connect(&m_autoScroll, &AutoScrollController::scrolled, m_layout, &DragBoxLayout::updateDrag);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
}

// The panels go while the map, the layout and the slots still exist. Left to the base class, a
// panel that was never shown would leak, as it has no parent.
PropertyEditorsWidget::~PropertyEditorsWidget()
{
    m_autoScroll.stop(Qt::Horizontal | Qt::Vertical);
    setPlatformConfiguration(nullptr);
}

void PropertyEditorsWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    if (configuration) {
        // An id missing from rebuildOrder gets no panel even with a factory and a model, unless
        // relatedEditorIds brings it in, as 17 does for 18.
        for (PropertyId id : rebuildOrder) {
            for (PropertyId related : relatedEditorIds(id))
                updateEditor(configuration, related);
        }
    } else {
        deleteEditors();
    }
    // Comes after the rebuild, so that listChanged meets the new, hidden panels, which removePanel
    // finds outside the layout and leaves alone. The pointer turns null by itself when the list
    // object is destroyed.
    if (m_list)
        m_list->reset();
    // The cache is cleared before updateGeometry, which makes the parent layout ask for the size
    // again; otherwise it would get the old platform's width.
    m_cachedMinimumSize = QSize(-1, -1);
    updateGeometry();
}

void PropertyEditorsWidget::updateEditor(const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id)
{
    const auto stored = m_editors.find(id);
    if (!configuration->hasPropertyModel(id)) {
        if (stored != m_editors.end()) {
            QWidget *panel = stored->second;
            // Out of the map first, so that a lookup made during the deletion does not find a
            // half-destroyed panel.
            m_editors.erase(stored);
            delete panel;
        }
        return;
    }
    QWidget *panel = createEditor(configuration, id);
    if (!panel)
        return;
    panel->hide();
    if (auto *container = qobject_cast<PropertiesWidgetContainer *>(panel)) {
        container->setPinActionVisible(PropertyWidgetList::isPinnable(id));
        connect(container, &PropertiesWidgetContainer::closeRequested, this,
                &PropertyEditorsWidget::panelCloseRequested);
        connect(container, &PropertiesWidgetContainer::pinToggled, this, &PropertyEditorsWidget::panelPinToggled);
    }
    // The application's palette, not the column's, whose Window brush the constructor made
    // transparent.
    panel->setPalette(QGuiApplication::palette());
    // An id not seen before starts as a null entry, and deleting null does nothing. Deleting an
    // old panel that stands in the layout also drops its layout item.
    QWidget *&slot = m_editors[id];
    delete slot;
    slot = panel;
}

void PropertyEditorsWidget::deleteEditors()
{
    // Swapped into a local map, so that editor and idOf already find nothing while the panels are
    // being destroyed.
    std::map<PropertyId, QWidget *> editors;
    editors.swap(m_editors);
    for (auto &entry : editors)
        delete entry.second;
}

// A pin that changes emits pinToggled, so the list learns of it through panelPinToggled; a pin
// already unchecked causes nothing.
void PropertyEditorsWidget::uncheckAllPins()
{
    for (auto &entry : m_editors) {
        if (auto *container = qobject_cast<PropertiesWidgetContainer *>(entry.second))
            container->setPinChecked(false);
    }
}

QSize PropertyEditorsWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize PropertyEditorsWidget::minimumSizeHint() const
{
    if (m_cachedMinimumSize.width() >= 0 && m_cachedMinimumSize.height() >= 0)
        return m_cachedMinimumSize;
    int widest = 0;
    for (const auto &entry : m_editors)
        widest = std::max(widest, entry.second->minimumSizeHint().width());
    // With a widest panel of 300, a scroll bar of 16 and dpiScaled(4) at 4 this gives 324. The
    // scroll bar is counted even while hidden, so its appearance does not squeeze the panels.
    const int width = widest + verticalScrollBar()->sizeHint().width() + 2 * int(dpiScaled(4));
    m_cachedMinimumSize = QSize(width, 100);
    return m_cachedMinimumSize;
}

QWidget *PropertyEditorsWidget::editor(PropertyId id) const
{
    const auto found = m_editors.find(id);
    return found == m_editors.end() ? nullptr : found->second;
}

QWidget *PropertyEditorsWidget::createEditor(const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id)
{
    const auto found = editorFactories().find(id);
    if (found == editorFactories().end() || !found->second)
        return nullptr;
    return found->second(configuration, id);
}

// Serves rebuilding and activation but not listChanged: the fallback frame panel stands in the
// column only when the list names its own id.
PropertyWidgetIdList PropertyEditorsWidget::relatedEditorIds(PropertyId id)
{
    if (id == PropertyIds::TestPattern)
        return {PropertyIds::TestPattern, PropertyIds::FallbackFrame};
    return {id};
}

void PropertyEditorsWidget::setEditorFactory(PropertyId id, EditorFactory factory)
{
    if (factory)
        editorFactories()[id] = std::move(factory);
    else
        editorFactories().erase(id);
}

void PropertyEditorsWidget::mousePressEvent(QMouseEvent *event)
{
    // Kept here, so that the column receives the moves that follow.
    event->accept();
}

void PropertyEditorsWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton) {
        // The scroll zone is tested in the viewport's coordinates, while the event's position is
        // relative to the column.
        const QPoint inViewport = viewport()->mapFrom(this, event->localPos().toPoint());
        if (m_autoScroll.isInScrollZone(inViewport))
            m_autoScroll.start(Qt::Vertical);
    }
    QScrollArea::mouseMoveEvent(event);
}

void PropertyEditorsWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollArea::mouseReleaseEvent(event);
    m_autoScroll.stop(Qt::Horizontal | Qt::Vertical);
}

void PropertyEditorsWidget::wheelEvent(QWheelEvent *event)
{
    // The wheel never scrolls the column, and goes no further.
    event->accept();
}

// Panels in equal hunks are not touched. The changed hunks are worked from front to back, so when
// a panel is inserted the ones before it already stand in place.
void PropertyEditorsWidget::listChanged(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds)
{
    const std::vector<Hunk> hunks = diff(oldIds, newIds);
    if (hunks.size() == 1 && hunks.front().equal)
        return;
    QWidget *firstShown = nullptr;
    const auto show = [&](int position) {
        QWidget *panel = editor(newIds[position]);
        if (!panel)
            return;
        insertPanel(panel, newIds, position);
        if (!firstShown)
            firstShown = panel;
    };
    // Ids shown by this pass: a later removal of the same id (a panel moved towards the start)
    // must not take it out again.
    std::set<PropertyId> placed;
    // For {1, 2, 3} turning into {3, 1, 2}, the first hunk puts 3 on top and the last one removes
    // 3 at old index 2; without the check the panel just shown would vanish.
    const auto hide = [&](int position) {
        if (placed.count(oldIds[position]) == 0)
            if (QWidget *panel = editor(oldIds[position]))
                removePanel(panel);
    };
    for (const Hunk &hunk : hunks) {
        if (hunk.equal)
            continue;
        // The two counts may differ: with 1 old and 3 new ids, k = 0 hides and shows while k = 1
        // and 2 only show. A count of -1 passes neither test.
        for (int k = 0; k < std::max(hunk.oldCount, hunk.newCount); ++k) {
            if (k < hunk.oldCount)
                hide(hunk.oldStart + k);
            if (k < hunk.newCount) {
                show(hunk.newStart + k);
                placed.insert(newIds[hunk.newStart + k]);
            }
        }
    }
    if (firstShown) {
        // The new panels' places, before scrolling to one of them.
        m_layout->activate();
        // Already on, but setting it again makes the scroll area resize its content and recompute
        // its scroll bar ranges, which the next call scrolls within.
        setWidgetResizable(true);
        ensureWidgetVisible(firstShown, 0, 0);
    }
}

bool PropertyEditorsWidget::removePanel(QWidget *panel)
{
    const int index = m_layout->indexOf(panel);
    if (index < 0)
        return false;
    // takeAt hands over the layout item, so it is deleted here. The widget lives on as a child of
    // the content.
    delete m_layout->takeAt(index);
    panel->hide();
    return true;
}

void PropertyEditorsWidget::insertPanel(QWidget *panel, const PropertyWidgetIdList &newIds, int position)
{
    // A panel still standing at its old place (a move towards the start of the list) leaves it
    // first.
    removePanel(panel);
    // Only ids with a panel have an item in front of the stop item and the stretch.
    int index = 0;
    // With newIds {1, 4, 2} and no panel for 4, position 2 becomes layout index 1.
    for (int i = 0; i < position; ++i) {
        if (editor(newIds[i]))
            ++index;
    }
    index = std::min(index, m_layout->count() - 2);
    m_layout->insertWidget(index, panel);
    panel->show();
}

void PropertyEditorsWidget::listActivated(PropertyId id)
{
    // For id 17 the column scrolls twice, and the fallback frame's scroll has the last word.
    for (PropertyId related : relatedEditorIds(id)) {
        QWidget *panel = editor(related);
        if (!panel)
            continue;
        ensureWidgetVisible(panel, 50, 50);
        if (auto *container = qobject_cast<PropertiesWidgetContainer *>(panel))
            container->flash();
    }
}

// A null panel gives 0 too, as the map holds no null entries; the two slots below rely on this
// when they pass on a failed cast.
PropertyId PropertyEditorsWidget::idOf(const QObject *panel) const
{
    for (const auto &entry : m_editors) {
        if (entry.second == panel)
            return entry.first;
    }
    return 0;
}

void PropertyEditorsWidget::panelCloseRequested()
{
    auto *container = qobject_cast<PropertiesWidgetContainer *>(sender());
    const PropertyId id = idOf(container);
    if (id == 0 || !container)
        return;
    if (m_list)
        m_list->selectOne(id, 2);
    // Unchecking a checked pin emits pinToggled, which also takes the pin back in the list.
    container->setPinChecked(false);
}

void PropertyEditorsWidget::panelPinToggled(bool pinned)
{
    auto *container = qobject_cast<PropertiesWidgetContainer *>(sender());
    const PropertyId id = idOf(container);
    if (id == 0 || !container)
        return;
    if (m_list)
        m_list->setPinned(id, pinned);
    // Setting the state the action already has emits nothing, so this does not call the slot
    // again.
    container->setPinChecked(pinned);
}
