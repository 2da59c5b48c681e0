/*
 * Builds one standard item per test pattern from two static tables and keeps a map from pattern
 * type to item, so that later steps reach an item by type and not by row. The fixed rows are made
 * once in the constructor. The two custom rows are removed and appended again at each project
 * opening, then get pictures painted from the project's properties. Property changes repaint only
 * the picture whose inputs differ. The rows own the items and the map only points at them, so both
 * have to change together.
 */
#include "models/TestPatternModel.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "archive/Archive.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>

// The pictures are compiled into the library; they are registered before main runs, and the
// reference here keeps the linker from dropping them from the static library.
static const int modelResourcesRegistered = [] {
    // The macro declares a function of the global namespace, so this initialiser has to stay
    // outside ItemModels.
    Q_INIT_RESOURCE(models_resources);
    return 1;
}();

namespace ItemModels {

namespace {

// The name is the untranslated source text. It is looked up each time a name is needed, so the
// tables can be built before a translator is installed and serve every later language change.
struct PatternEntry
{
    TestPatternType type;
    const char *name;
    const char *file; // nullptr: drawn from the project
};

// The order here is the row order until something sorts the model. QT_TRANSLATE_NOOP only marks
// the text for extraction; its context has to equal the one patternName passes to translate, or
// the lookup finds no translation.
const PatternEntry fixedPatterns[] = {
    {TestPatternType::Logo, QT_TRANSLATE_NOOP("TestPatternModel", "Mavrel"), "test_pattern_mavrel"},
    {TestPatternType::White, QT_TRANSLATE_NOOP("TestPatternModel", "White"), "test_pattern_white"},
    {TestPatternType::Red, QT_TRANSLATE_NOOP("TestPatternModel", "Red"), "test_pattern_red"},
    {TestPatternType::Green, QT_TRANSLATE_NOOP("TestPatternModel", "Green"), "test_pattern_green"},
    {TestPatternType::Blue, QT_TRANSLATE_NOOP("TestPatternModel", "Blue"), "test_pattern_blue"},
    {TestPatternType::Cyan, QT_TRANSLATE_NOOP("TestPatternModel", "Cyan"), "test_pattern_cyan"},
    {TestPatternType::Magenta, QT_TRANSLATE_NOOP("TestPatternModel", "Magenta"), "test_pattern_magenta"},
    {TestPatternType::Yellow, QT_TRANSLATE_NOOP("TestPatternModel", "Yellow"), "test_pattern_yellow"},
    {TestPatternType::Black, QT_TRANSLATE_NOOP("TestPatternModel", "Black"), "test_pattern_black"},
    {TestPatternType::Grid, QT_TRANSLATE_NOOP("TestPatternModel", "Grid"), "test_pattern_grid"},
    {TestPatternType::Grid45, QT_TRANSLATE_NOOP("TestPatternModel", "45%1 Grid"), "test_pattern_grid_45"},
    {TestPatternType::Checkerboard, QT_TRANSLATE_NOOP("TestPatternModel", "Checkerboard"), "test_pattern_checkerboard"},
    {TestPatternType::Gradient, QT_TRANSLATE_NOOP("TestPatternModel", "Gradient"), "test_pattern_gradient"},
    {TestPatternType::ColourBars, QT_TRANSLATE_NOOP("TestPatternModel", "Colour Bars"), "test_pattern_colour_bars"},
    {TestPatternType::Strobe, QT_TRANSLATE_NOOP("TestPatternModel", "Strobe"), "test_pattern_strobe"},
    {TestPatternType::SmpteBars, QT_TRANSLATE_NOOP("TestPatternModel", "SMPTE Bars"), "test_pattern_smpte_bars"},
};

const PatternEntry customPatterns[] = {
    {TestPatternType::CustomColour, QT_TRANSLATE_NOOP("TestPatternModel", "Custom Colour"), nullptr},
    {TestPatternType::CustomGradient, QT_TRANSLATE_NOOP("TestPatternModel", "Custom Gradient"), nullptr},
};

QString patternName(const PatternEntry &entry)
{
    const QString name = QCoreApplication::translate("TestPatternModel", entry.name);
    // Only the Grid45 text has a place marker: "45%1 Grid" becomes "45° Grid". Translations of it
    // have to keep the %1. The other names skip arg, which would warn about a missing marker.
    return entry.type == TestPatternType::Grid45 ? name.arg(QChar(0x00B0)) : name;
}

bool sameRgba(const QColor &a, const QColor &b)
{
    // QColor's own comparison also looks at the colour model, so one colour held as HSV and as RGB
    // would count as different. Comparing the 16-bit channels avoids a needless repaint.
    return a.rgba64() == b.rgba64();
}

} // namespace

// Stores a reference to the platform and reads its features again at each project opening, so the
// definition has to outlive the model.
TestPatternModel::TestPatternModel(const PlatformDefinition &platform, QObject *parent)
    : QStandardItemModel(parent), m_platform(platform)
{
    for (const PatternEntry &entry : fixedPatterns) {
        const QString path = QStringLiteral(":/images/test_patterns/%1.png").arg(QLatin1String(entry.file));
        addPattern(entry.type, patternName(entry), QIcon(hiDpiFilePath(path)));
    }
    // This only chooses the role for a later sort call; the rows stay in table order here.
    setSortRole(TypeRole);
}

TestPatternModel::~TestPatternModel() = default;

void TestPatternModel::addPattern(TestPatternType type, const QString &name, const QIcon &icon)
{
    auto *item = new QStandardItem(icon, name);
    item->setToolTip(name);
    // Stored as a plain int so that sorting by TypeRole compares numbers.
    item->setData(int(type), TypeRole);
    // The item stays enabled, but a view can neither edit its name nor select it.
    item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
    // The map entry is in place before the row is announced, so a slot on rowsInserted can already
    // find the item through indexOfType. appendRow then hands the item to the model, which deletes
    // it with its row.
    m_itemsByType[type] = item;
    appendRow(item);
}

void TestPatternModel::addCustomPatterns()
{
    // A second open without a close in between must not list the custom patterns twice.
    removeCustomPatterns();
    // Without the feature neither item exists, and the two icon updates below return at once. With
    // it, the items start with an empty icon that those updates replace.
    if (m_platform.features & PlatformFeature::CustomTestPatterns)
        for (const PatternEntry &entry : customPatterns)
            addPattern(entry.type, patternName(entry), QIcon());
    const Archive::ConstObjectPtr object = Archive::getObject(testPatternPropertiesRef);
    // A project without the object shows the default colours.
    const TestPatternProperties defaults;
    const auto *properties = object.as<TestPatternProperties>();
    updateCustomColourIcon(properties ? *properties : defaults);
    updateCustomGradientIcon(properties ? *properties : defaults);
}

// A type that is not listed is ignored, which is what lets addCustomPatterns clear first even when
// no custom row exists yet.
void TestPatternModel::removePattern(TestPatternType type)
{
    const auto found = m_itemsByType.find(type);
    if (found == m_itemsByType.end())
        return;
    // The pointer is copied out because erase invalidates the iterator. The map entry goes before
    // the row, since removeRows deletes the item and a slot on the removal must not find a
    // dangling pointer through the map.
    QStandardItem *item = found->second;
    m_itemsByType.erase(found);
    removeRows(item->row(), 1);
}

void TestPatternModel::removeCustomPatterns()
{
    removePattern(TestPatternType::CustomColour);
    removePattern(TestPatternType::CustomGradient);
}

QPixmap TestPatternModel::customPixmap() const
{
    // 64 by 36 is a 16:9 picture. A new QPixmap has undefined contents, so a caller has to paint
    // its whole area.
    return QPixmap(int(dpiScaled(64)), int(dpiScaled(36)));
}

void TestPatternModel::updateCustomColourIcon(const TestPatternProperties &properties)
{
    const auto found = m_itemsByType.find(TestPatternType::CustomColour);
    if (found == m_itemsByType.end())
        return;
    QPixmap pixmap = customPixmap();
    pixmap.fill(colourFromRgba64(properties.customColour.rgba64()));
    // Setting the decoration on the existing item announces a data change, so views repaint while
    // the row and its index stay as they are.
    found->second->setData(QIcon(pixmap), Qt::DecorationRole);
}

void TestPatternModel::updateCustomGradientIcon(const TestPatternProperties &properties)
{
    const auto found = m_itemsByType.find(TestPatternType::CustomGradient);
    if (found == m_itemsByType.end())
        return;
    QPixmap pixmap = customPixmap();
    const bool horizontal = properties.gradientOrientation == Qt::Horizontal;
    // The gradient line runs along one axis only. With a pixmap 64 wide and a horizontal
    // orientation it goes from (0, 0) to (64, 0): the foreground colour at the left edge, an even
    // mix at x = 32, the background colour at the right edge. Any other orientation runs from top
    // to bottom.
    QLinearGradient gradient(0, 0, horizontal ? pixmap.width() : 0, horizontal ? 0 : pixmap.height());
    gradient.setColorAt(0, colourFromRgba64(properties.foregroundColour.rgba64()));
    gradient.setColorAt(1, colourFromRgba64(properties.backgroundColour.rgba64()));
    {
        // The block ends the painter before the pixmap is copied into the icon; a pixmap should
        // not be shared while it is being painted on.
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect(), gradient);
    }
    found->second->setData(QIcon(pixmap), Qt::DecorationRole);
}

void TestPatternModel::onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    // When the new state is missing or of another type the pictures stay as they are; the next
    // project opening draws them afresh.
    const auto *now = change.newObject.as<TestPatternProperties>();
    if (!now)
        return;
    const auto *before = change.oldObject.as<TestPatternProperties>();
    // Without the previous state every picture may have changed.
    if (!before || !sameRgba(before->customColour, now->customColour))
        updateCustomColourIcon(*now);
    // The gradient picture depends on three properties, and a change of one is enough to redraw
    // it. A change of customColour alone leaves it untouched.
    if (!before || !sameRgba(before->foregroundColour, now->foregroundColour) ||
        !sameRgba(before->backgroundColour, now->backgroundColour) ||
        before->gradientOrientation != now->gradientOrientation)
        updateCustomGradientIcon(*now);
}

QModelIndex TestPatternModel::indexOfType(TestPatternType type) const
{
    const auto found = m_itemsByType.find(type);
    // The index is worked out from the item at the time of the call, so it is right after sorting
    // or removals. A caller that keeps it across such changes needs a persistent index.
    return found == m_itemsByType.end() ? QModelIndex() : found->second->index();
}

void TestPatternModel::retranslate()
{
    // Renames the existing items in place, so rows and indexes survive a language change. Types
    // without an item are skipped, as the custom ones are while no project is open.
    auto rename = [this](const PatternEntry &entry) {
        const auto found = m_itemsByType.find(entry.type);
        if (found != m_itemsByType.end())
            found->second->setText(patternName(entry));
    };
    for (const PatternEntry &entry : fixedPatterns)
        rename(entry);
    for (const PatternEntry &entry : customPatterns)
        rename(entry);
}

} // namespace ItemModels
