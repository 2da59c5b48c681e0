/*
 * Builds a table of panel parameters from the current fixture template and the committed panels,
 * and turns edits into parameter writes. rebuild takes the selection from the manager and fills
 * the name tables, the rows, their values and finally their texts; it runs when the selection, the
 * language or the permission to edit changes. onPanelArrayChange then updates single values in
 * place. Both rely on the values of a row being sorted by panel id, and both end in updateRowText,
 * which derives the common value and the text that data and editValue hand out.
 */
#include "models/ParameterModel.h"

#include "models/CommittedObjects.h"
#include "models/DerivedChanges.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "archive/Archive.h"
#include "command_helpers/ProjectTemplates.h"
#include "mirel/PanelParameterHooks.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <climits>

void registerParameterEditValues()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together; later calls only pass the check.
    static const bool registered = [] {
        qRegisterMetaType<NamedIdEditValue>("NamedIdEditValue");
        qRegisterMetaType<CentiPercentEditValue>("CentiPercentEditValue");
        qRegisterMetaType<DeciPercentEditValue>("DeciPercentEditValue");
        qRegisterMetaType<CalvioProfileEditValue>("CalvioProfileEditValue");
        qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
        return true;
    }();
    Q_UNUSED(registered);
}

namespace ItemModels {

namespace {

QString parameterText(const char *text)
{
    // The translation context is the plain string "ParameterModel", without the namespace, and
    // translation entries must be filed under exactly that name.
    return QCoreApplication::translate("ParameterModel", text);
}

QString unitSuffix(Parameter::Unit unit)
{
    switch (unit) {
    case Parameter::Unit::DeciCelcius:
        return QString(QChar(0x00B0)) + QLatin1Char('C');
    case Parameter::Unit::Degrees:
        return QString(QChar(0x00B0));
    case Parameter::Unit::CentiPercent:
    case Parameter::Unit::DeciPercent:
    case Parameter::Unit::Percent:
        return QStringLiteral("%");
    case Parameter::Unit::RevolutionsPerMinute:
        return QStringLiteral("rpm");
    case Parameter::Unit::Minutes:
        return QStringLiteral("m");
    case Parameter::Unit::HertzRes16:
        return QStringLiteral("Hz");
    case Parameter::Unit::Volts:
        return QStringLiteral("V");
    // Units without a suffix give an empty string, so valueText can append the unit text without a
    // test.
    default:
        return QString();
    }
}

bool isNumber(Parameter::Type type)
{
    return type == Parameter::Type::UnsignedInt || type == Parameter::Type::SignedInt;
}

bool valueLess(const QVariant &a, const QVariant &b)
{
    return a.toDouble() < b.toDouble();
}

bool keyValid(const FixTemplateKey &key)
{
    // An id with all bits set marks a part of the key as unset, and one such part makes the whole
    // key invalid.
    return key.productId != 0xFF && key.familyId != 0xFF && key.manufacturerId != 0xFFFF;
}

ZentavoSelectionManager *selectionManager()
{
    return ZentavoSelectionManager::instance();
}

} // namespace

ParameterModel::ParameterModel(QObject *parent) : QAbstractTableModel(parent), m_panelSelection(PanelCapacity)
{
    registerParameterEditValues();
}

int ParameterModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ParameterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ParameterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return parameterText("Name");
    if (section == 1)
        return parameterText("Value");
    return QVariant();
}

Qt::ItemFlags ParameterModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    if (index.column() == 1 && m_rows[size_t(index.row())].editable)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

QVariant ParameterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= int(m_rows.size()) || index.column() > 1)
        return QVariant();
    const ParameterRow &row = m_rows[size_t(index.row())];
    const bool value = index.column() == 1;
    switch (role) {
    case Qt::DisplayRole:
        return value ? row.text : row.name;
    case Qt::DecorationRole:
        // Instances 0, 1 and 2 get a pure red, green or blue swatch: instance 1 gives QColor(0,
        // 255, 0). Higher instances get none.
        if (value && row.pid.id == 208 && row.pid.instance < 3)
            return QColor(row.pid.instance == 0 ? 255 : 0, row.pid.instance == 1 ? 255 : 0,
                          row.pid.instance == 2 ? 255 : 0);
        return QVariant();
    case Qt::EditRole:
        return value ? editValue(row) : QVariant();
    case Qt::TextAlignmentRole:
        // Names align right and values left, so the two texts meet at the border between the
        // columns.
        return int((value ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case ParameterIdRole:
        return int(row.pid.id);
    case ParameterInstanceRole:
        return int(row.pid.instance);
    default:
        return QVariant();
    }
}

QVariant ParameterModel::editValue(const ParameterRow &row) const
{
    const auto named = m_namedIdTables.find(row.pid);
    if (named != m_namedIdTables.end()) {
        // The table entry is copied because the value belongs to this one request; the shared
        // entry keeps only the names and their order.
        NamedIdEditValue edit = named->second;
        edit.value = row.commonValue.isValid() ? row.commonValue.toInt() : -1;
        return QVariant::fromValue(edit);
    }
    // An invalid common value converts to an empty string, which is how this type expresses
    // disagreement.
    if (row.pid.id == 220)
        return QVariant::fromValue(CalvioProfileEditValue{row.commonValue.toString()});
    if (row.type == Parameter::Type::Boolean) {
        // Disagreeing panels, or a panel without a value, show as the third state of the check
        // box.
        if (!row.commonValue.isValid())
            return QVariant::fromValue(Qt::PartiallyChecked);
        bool ok = false;
        const int state = row.commonValue.toInt(&ok);
        return QVariant::fromValue(ok ? Qt::CheckState(state) : Qt::Unchecked);
    }
    if (row.unit == Parameter::Unit::CentiPercent || row.unit == Parameter::Unit::DeciPercent) {
        // The limits travel in the same unit as the value: in hundredths, 1250 with a maximum of
        // 10000 means 12.50 of 100.00 percent. INT_MIN lies apart from such values and so can mark
        // the missing common value.
        const int shown = row.commonValue.isValid() ? row.commonValue.toInt() : INT_MIN;
        if (row.unit == Parameter::Unit::CentiPercent)
            return QVariant::fromValue(CentiPercentEditValue{shown, row.minimum.toInt(), row.maximum.toInt()});
        return QVariant::fromValue(DeciPercentEditValue{shown, row.minimum.toInt(), row.maximum.toInt()});
    }
    return row.commonValue;
}

bool ParameterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || index.row() < 0 ||
        index.row() >= int(m_rows.size()))
        return false;
    // The model keeps the key of the template, not the template itself, so it is looked up again
    // here; if it can no longer be found, the edit is refused.
    const auto found = findFixtureTemplate(m_templateKey, nullptr);
    if (!found)
        return false;
    const ParameterRow &row = m_rows[size_t(index.row())];
    // An edit equal to the common value counts as accepted, without a write and without the
    // question about the fans. When the panels disagree the common value is invalid, so choosing
    // the value that some of them already have is still written to all.
    if (value == row.commonValue)
        return true;
    // A write names its parameter by one byte: a higher id would reach another parameter.
    if (row.pid.id >= WritableIdLimit)
        return false;
    // Only switching to Checked asks. Clearing the box turns the fans back on and is written at
    // once.
    if (row.pid == FanOffPid && value.canConvert<Qt::CheckState>() && value.value<Qt::CheckState>() == Qt::Checked) {
        // Cancel is the default, so that Enter alone leaves the fans on.
        const auto answer = MessageBoxes::current().question(
            QApplication::activeWindow(), parameterText("Disable Fans"),
            parameterText("When turning off fans, ensure adequate cooling so that devices do not overheat. Are you "
                          "sure you wish to turn off the fans?"),
            QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel), QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
    }
    // The row holds no encoding, so the definition from the template has to turn the edited value
    // into the bytes to send.
    const Parameter *definition = found->findParameter(row.pid);
    if (!definition)
        return false;
    // The nodes are those stored by the last rebuild, together with the rows on screen. No
    // dataChanged is emitted here, because the row follows later through onPanelArrayChange.
    PanelParameterHooks::instance().writePanelParameter(m_targetNodes, row.pid, definition->encodeValue(value), true);
    return true;
}

bool ParameterModel::templateKeyValid() const
{
    return keyValid(m_templateKey);
}

// Everything that describes the shown panels goes inside one model reset. The two editing flags
// stay, since they follow the fixture selection and not the rows.
void ParameterModel::clear()
{
    beginResetModel();
    m_templateKey = FixTemplateKey();
    m_panelSelection = Bitvector(PanelCapacity);
    m_targetNodes.clear();
    m_namedIdTables.clear();
    m_rows.clear();
    endResetModel();
}

QVariant ParameterModel::panelValue(const Parameter &definition, const Panel &panel) const
{
    const QByteArray raw = panel.parameterValue(definition.pid, true);
    // Bytes of another length than the definition expects are not decoded; with a size of 2, a
    // single byte yields an invalid QVariant, and the panel then counts as one that reports
    // nothing.
    if (raw.size() != definition.size)
        return QVariant();
    return definition.decodeValue(raw);
}

// Needs definitions[i] to describe m_rows[i] and the value lists to be empty, because values are
// only appended. rebuild ensures both by filling the two vectors side by side from scratch.
void ParameterModel::readValues(const std::vector<const Parameter *> &definitions,
                                const std::vector<std::shared_ptr<const Panel>> &panels)
{
    // Panel by panel, so that each panel's parameters are looked up while they are in the cache;
    // the ids ascend, so every row's values are appended in order.
    for (ParameterRow &row : m_rows)
        row.values.reserve(panels.size());
    for (const auto &panel : panels) {
        const int id = int(panel->id());
        for (size_t row = 0; row < definitions.size(); ++row)
            m_rows[row].values.emplace_back(id, panelValue(*definitions[row], *panel));
    }
}

// Does nothing when template and panels are the same as last time, unless forced. Callers force it
// for changes that neither of these shows: a new language or a changed permission to edit.
void ParameterModel::rebuild(bool force)
{
    ZentavoSelectionManager *manager = selectionManager();
    Bitvector selection = manager ? manager->selection(ZentavoSelectionManager::Panels) : Bitvector();
    // Brings the selection to the length of m_panelSelection, so that the comparison below is
    // between vectors of equal size.
    selection.resize(PanelCapacity);
    const std::shared_ptr<const FixtureTemplate> found = manager ? manager->currentFixtureTemplate() : nullptr;
    if (!found) {
        // An already empty model is left alone, so views are not reset again on each selection
        // change without a template.
        if (templateKeyValid())
            clear();
        return;
    }
    if (!force && found->key == m_templateKey && selection == m_panelSelection)
        return;

    // The reset has to open before the first member changes, because views may hold indexes into
    // the old rows until then.
    beginResetModel();
    m_templateKey = found->key;
    m_panelSelection = selection;
    m_targetNodes = manager->selectedNodeAddresses();

    m_namedIdTables.clear();
    // The subscript creates the entry even if the template lists no patterns. The presence of an
    // entry alone makes valueText and editValue treat the parameter as a named id, so an id
    // without a name reads "Unknown".
    NamedIdEditValue &patterns = m_namedIdTables[TestPatternPid];
    for (const auto &[id, name] : found->testPatterns)
        patterns.names.emplace(id, name);
    NamedIdEditValue &calibrations = m_namedIdTables[PID(200, 0)];
    for (const auto &entry : found->colourCalibrations)
        calibrations.names.emplace(quint8(entry.id), entry.name);
    NamedIdEditValue &modes = m_namedIdTables[PID(218, 0)];
    for (const auto &entry : found->operatingModes) {
        modes.names.emplace(entry.id, entry.names.name(0));
        modes.alternativeNames.emplace(entry.id, entry.description);
        // The maps sort by id, so the sequence of the template is kept apart: modes listed as 5, 2
        // stay 5, 2 here, while names holds 2, 5.
        modes.order.push_back(entry.id);
    }
    NamedIdEditValue &fans = m_namedIdTables[PID(224, 0)];
    for (const auto &entry : found->fanControlSettings)
        fans.names.emplace(quint8(entry.id), entry.name);
    for (auto &table : m_namedIdTables)
        table.second.value = 0;

    // The selected panels that count, read once for all rows, in ascending id.
    std::vector<std::shared_ptr<const Panel>> panels;
    for (uint32_t id : m_panelSelection) {
        auto panel = committedObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
        // Panels skipped here get no entry in any row, so onPanelArrayChange passes over them too
        // until the next rebuild. The shared pointers keep the others alive while their values are
        // read.
        if (panel && !(panel->flags & Panel::OldProtocolFlag))
            panels.push_back(std::move(panel));
    }

    m_rows.clear();
    m_rows.reserve(found->parameters.size());
    // These pointers lead into found->parameters and are good only while found is held, which is
    // why they stay local to this method.
    std::vector<const Parameter *> definitions;
    definitions.reserve(found->parameters.size());
    for (const Parameter &definition : found->parameters) {
        const quint16 id = definition.pid.id;
        if (!definition.hasFlag(Parameter::Visible) || definition.access == Parameter::Access::WriteOnly || id == 1 ||
            id == 2 || id == 3 || id == 1050)
            continue;
        ParameterRow row;
        row.pid = definition.pid;
        row.name = definition.displayName();
        // The test pattern can be edited even while editing is not allowed, but it still has to be
        // a read-write parameter. Id 220 is the reverse: it needs the permission, but its declared
        // access does not matter.
        row.editable = (m_editingAllowed || definition.pid == TestPatternPid) &&
            (definition.access == Parameter::Access::ReadWrite || id == 220);
        row.type = definition.type;
        row.unit = definition.unit;
        // Limits are stored as uint or int to match the type of the parameter. Other types get
        // neither limits nor a unit text.
        if (row.type == Parameter::Type::UnsignedInt) {
            row.unitText = unitSuffix(row.unit);
            row.minimum = uint(definition.minimum);
            row.maximum = uint(definition.maximum);
        } else if (row.type == Parameter::Type::SignedInt) {
            row.unitText = unitSuffix(row.unit);
            row.minimum = int(definition.minimum);
            row.maximum = int(definition.maximum);
        }
        m_rows.push_back(std::move(row));
        // Rows and definitions grow together, after the filter above, so the same position means
        // the same parameter in both.
        definitions.push_back(&definition);
    }
    readValues(definitions, panels);
    // The texts come last because each one summarises the values of all panels.
    for (ParameterRow &row : m_rows)
        updateRowText(row);
    endResetModel();
}

QString ParameterModel::valueText(const ParameterRow &row, const QVariant &value, bool withUnit) const
{
    // A name table takes precedence over type and unit, so a named id is never printed as a bare
    // number.
    const auto named = m_namedIdTables.find(row.pid);
    if (named != m_namedIdTables.end()) {
        const auto name = named->second.names.find(quint8(value.toUInt()));
        return name == named->second.names.end() ? parameterText("Unknown") : name->second;
    }
    // A boolean is shown through its check state in the edit role. The empty text also makes
    // updateRowText leave it out when it lists differing values.
    if (row.type == Parameter::Type::Boolean)
        return QString();
    QString text;
    // Only the two finer percentage units are divided here: 1250 in CentiPercent becomes "12.50"
    // and 125 in DeciPercent becomes "12.5". The others are printed at the scale the value already
    // has.
    switch (row.unit) {
    case Parameter::Unit::DeciCelcius:
    case Parameter::Unit::Volts:
        text = QString::number(value.toDouble(), 'f', 1);
        break;
    case Parameter::Unit::CentiPercent:
        text = QString::number(value.toInt() / 100.0, 'f', 2);
        break;
    case Parameter::Unit::DeciPercent:
        text = QString::number(value.toInt() / 10.0, 'f', 1);
        break;
    case Parameter::Unit::Percent:
    case Parameter::Unit::Minutes:
        text = QString::number(value.toInt());
        break;
    case Parameter::Unit::HertzRes16:
        text = QString::number(value.toDouble(), 'f', 2);
        break;
    default:
        text = value.toString();
        break;
    }
    // A range asks for its bounds without the unit, so that it can put the unit once behind the
    // bracket.
    return withUnit ? text + row.unitText : text;
}

// Must run after each change to row.values, since the common value and the text are both derived
// from them and data never recomputes them.
void ParameterModel::updateRowText(ParameterRow &row) const
{
    row.commonValue = QVariant();
    if (!row.values.empty()) {
        auto it = row.values.begin();
        row.commonValue = it->second;
        // The common value survives only if every panel reports the same one. With 50, nothing, 50
        // in percent it becomes invalid, and the number branch below prints "[50, 50] %". If the
        // first panel reports nothing it is invalid from the start.
        if (row.commonValue.isValid())
            for (++it; it != row.values.end(); ++it)
                if (it->second != row.commonValue) {
                    row.commonValue = QVariant();
                    break;
                }
    }
    if (row.commonValue.isValid()) {
        row.text = valueText(row, row.commonValue, true);
        return;
    }
    // With no panel to summarise the text stays empty, as rebuild created it.
    if (row.values.empty())
        return;
    if (isNumber(row.type)) {
        // Panels that report nothing stay out of the range unless none reports a value.
        QVariant minimum;
        // The first reported value seeds both bounds, since an invalid QVariant would compare as 0
        // and pull the minimum down. From 30, 10, 20 the scan then gives "[10, 30]".
        for (const auto &entry : row.values)
            if (entry.second.isValid()) {
                minimum = entry.second;
                break;
            }
        QVariant maximum = minimum;
        for (const auto &entry : row.values) {
            if (!entry.second.isValid())
                continue;
            if (valueLess(entry.second, minimum))
                minimum = entry.second;
            if (valueLess(maximum, entry.second))
                maximum = entry.second;
        }
        row.text = QStringLiteral("[") + valueText(row, minimum, false) + QStringLiteral(", ") +
            valueText(row, maximum, false) + QStringLiteral("] ") + row.unitText;
        return;
    }
    // Texts appear in the order of the panel ids and repeats are kept, so A, A, B lists as "A, A,
    // B".
    QStringList texts;
    for (const auto &entry : row.values) {
        const QString text = valueText(row, entry.second, true);
        if (text.isEmpty())
            continue;
        // With four texts A, B, C, D the fourth finds the list full, and the result is "A, B, C,
        // ...".
        if (texts.size() == 3) {
            // The ellipsis stands for texts not shown, so only a fourth one brings it.
            texts.append(QStringLiteral("..."));
            break;
        }
        texts.append(text);
    }
    row.text = texts.join(QStringLiteral(", "));
}

void ParameterModel::onSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // The answer depends on the selected fixtures, so a change that touches only other types keeps
    // the previous one.
    if (deselected.hasType(FIXTURE_ARRAY_ID) || selected.hasType(FIXTURE_ARRAY_ID))
        updateConfiguredSelection();
    // The permission has to be set before rebuild, which copies it into the editable flag of each
    // row.
    m_editingAllowed = m_configuredSelection;
    rebuild(false);
}

void ParameterModel::onConfiguredFixturesChange()
{
    const ZentavoSelectionManager *manager = selectionManager();
    const qint32 kind = manager ? manager->currentKind() : ZentavoSelectionManager::NoKind;
    // While another kind of object is current, the answer from the last fixture or panel selection
    // stays in force.
    if (kind == qint32(ZentavoSelectionManager::Fixtures) || kind == qint32(ZentavoSelectionManager::Panels))
        updateConfiguredSelection();
    if (m_configuredSelection != m_editingAllowed) {
        m_editingAllowed = m_configuredSelection;
        // Template and panels are usually unchanged here, so without force rebuild would return
        // early and leave the old editable flags in the rows.
        rebuild(true);
    }
}

void ParameterModel::updateConfiguredSelection()
{
    // Starting from false means that a missing manager or missing configuration object denies
    // editing.
    m_configuredSelection = false;
    const ZentavoSelectionManager *manager = selectionManager();
    const auto *configured = committedObject(configuredFixturesRef).as<ConfiguredFixtures>();
    if (!manager || !configured)
        return;
    for (uint32_t id : manager->selection(ZentavoSelectionManager::Fixtures)) {
        bool counts = false;
        // A secondary fixture counts once one of its links leads to an object. Without such a link
        // it can still count through the list of fixtures below.
        if (configured->secondaryFixtures().count(id) != 0) {
            // Templates do not record their link-point count: any link of the fixture counts.
            if (const auto *fixture = committedObject(FIXTURE_ARRAY_ID, id).as<BaseFixture>())
                for (const auto &link : fixture->links)
                    if (link.second != Archive::INVALID_OBJECT) {
                        counts = true;
                        break;
                    }
        }
        if (!counts)
            counts = configured->fixtures().count(id) != 0;
        if (counts) {
            m_configuredSelection = true;
            return;
        }
    }
}

// Updates values in place instead of resetting the model, so views keep their position. Rows are
// only marked while the panels are visited, so a row touched by many panels gets its text computed
// once.
void ParameterModel::onPanelArrayChange(const PanelChanges &changes)
{
    if (m_rows.empty())
        return;
    const auto found = findFixtureTemplate(m_templateKey, nullptr);
    if (!found)
        return;
    Bitvector marked(m_rows.size());
    const auto visit = [&](Archive::ObjectId id) {
        if (!m_panelSelection.test(id))
            return;
        const auto *panel = committedObject(PANEL_ARRAY_ID, id).as<Panel>();
        if (!panel)
            return;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            ParameterRow &row = m_rows[i];
            const Parameter *definition = found->findParameter(row.pid);
            if (!definition)
                continue;
            // The binary search depends on the ascending ids that readValues produced. A panel
            // that was left out at the last rebuild is not found and is not added here.
            const auto entry =
                std::lower_bound(row.values.begin(), row.values.end(), int(id),
                                 [](const std::pair<int, QVariant> &value, int key) { return value.first < key; });
            if (entry == row.values.end() || entry->first != int(id))
                continue;
            // A panel that now carries the old-protocol flag keeps its last known value, so it
            // marks no row.
            const QVariant value =
                (panel->flags & Panel::OldProtocolFlag) ? entry->second : panelValue(*definition, *panel);
            if (value != entry->second) {
                entry->second = value;
                marked.set(i);
            }
        }
    };
    for (Archive::ObjectId id : changes.added)
        visit(id);
    for (Archive::ObjectId id : changes.changed)
        visit(id);
    if (marked.none())
        return;
    // The texts must be ready before the signal, because views read data again while handling it.
    for (uint32_t i : marked)
        updateRowText(m_rows[i]);
    // Adjacent rows share one signal over both columns: marks on 2, 3, 4 and 7 emit rows 2 to 4
    // and then row 7.
    marked.forEachRange(
        [this](uint32_t first, uint32_t last) { emit dataChanged(index(int(first), 0), index(int(last), 1)); });
}

} // namespace ItemModels
