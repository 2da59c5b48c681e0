/*
 * Shows the preset's 3D look-up table and imports new ones from files. Two sources feed it: the
 * preset editor gives the table id, strength and enabled state, and the archive gives the table,
 * whose file name, title and source are shown. attach starts following the editor and detach ends
 * it. An import reads the file on a worker thread, and finishImport then commits the table with a
 * command or reports the error. The display is not set by the import itself but by the change that
 * reaches colourLutDataChanged.
 */
#include "property_models/ColourLutPropertyModel.h"

#include "property_models/ColourStageActions.h"
#include "property_models/ColourStageModel.h"
#include "property_models/PropertyValues.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/ColourLutCommands.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/CubeLutReader.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

// The part of the editor's change flags that names the look-up table.
constexpr PresetEditor::ChangeFlags LutChanged = 0x40;

// An id the archive answers with an archive_exception gives an empty pointer, which
// refreshFromEditor shows as no table.
Archive::ConstObjectPtr committedTable(quint32 id)
{
    try {
        return Archive::getObject(ColourLutData::TableArrayId, id);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace

ColourLutPropertyModel::ColourLutPropertyModel(PresetEditor *editor, QObject *parent)
    : ColourLutModelRole(parent),
      m_editor(editor),
      m_enableAction(ColourStageActions::createEnableSwitch(QStringLiteral("3DLutToggle"), this)),
      m_resetAction(ColourStageActions::createIconAction(this)),
      m_browseAction(new QAction(this))
{
    // Stands until the first refreshFromEditor brings the id from the editor's record.
    m_lut.dataId = NoTable;
    connect(m_enableAction, &QAction::toggled, this, &ColourLutPropertyModel::setEnabled);
    connect(m_resetAction, &QAction::triggered, this, &ColourLutPropertyModel::resetToDefaults);
    connect(m_browseAction, &QAction::triggered, this, &ColourLutPropertyModel::importLutFile);
    // Connected before any setFuture call, so that even a read that ends at once is noticed.
    connect(&m_import, &QFutureWatcher<LutFileRead>::finished, this, &ColourLutPropertyModel::finishImport);
    retranslate();
    updateEnabledAction();
}

// Blocks for as long as a running file read still takes.
ColourLutPropertyModel::~ColourLutPropertyModel()
{
    // The worker holds nothing of the model; its result is dropped.
    m_import.waitForFinished();
}

QString ColourLutPropertyModel::title() const
{
    return tr("3D LUT");
}

QVariant ColourLutPropertyModel::value(int property) const
{
    switch (property) {
    case LutFileName:
        return m_fileName;
    case LutTitle:
        return m_title;
    case LutSource:
        if (m_sourceKind == int(ColourLutData::Source::File))
            return tr("File");
        if (m_sourceKind == int(ColourLutData::Source::Network))
            return tr("IP");
        // A source kind that is neither File nor Network shows no value.
        return QVariant();
    case LutDataId:
        return QVariant::fromValue<uint>(m_lut.dataId);
    case LutStrength:
        return int(m_lut.strength);
    case LutEnabled:
        return isLutEnabled();
    default:
        return QVariant();
    }
}

bool ColourLutPropertyModel::setValue(int property, const QVariant &value)
{
    quint32 strength = 0;
    // Strength is the one property that can be edited. m_lut keeps the old strength until the
    // editor's change comes back through refreshFromEditor.
    if (property != LutStrength || !m_editor || !PropertyValues::readNumber(value, 0, MaximumStrength, strength))
        return false;
    m_editor->setColourLutStrength(quint16(strength));
    return true;
}

AbstractPropertyModel::Flags ColourLutPropertyModel::flags(int property) const
{
    // Without Visible the title row is hidden while the table has no title; showLutData and
    // showNoLutData announce the flags whenever the title may have changed.
    if (property == LutTitle && m_title.isEmpty())
        return Enabled;
    return Flags(Enabled | Visible);
}

QAction *ColourLutPropertyModel::action(int number)
{
    switch (number) {
    case EnableAction:
        return m_enableAction;
    case ResetAction:
        return m_resetAction;
    case BrowseAction:
        return m_browseAction;
    default:
        return nullptr;
    }
}

void ColourLutPropertyModel::retranslate()
{
    ColourStageActions::setTexts(m_enableAction, tr("3D LUT"), tr("Enable 3D LUT"));
    const QString resetTip = tr("Reset the 3D LUT settings to defaults");
    ColourStageActions::setTexts(m_resetAction, tr("Reset To Defaults"), resetTip, resetTip);
    m_browseAction->setText(tr("Browse"));
    // The source text is translated inside value, so a change of language changes it without any
    // change of the table.
    emitValueChanged(LutSource);
}

void ColourLutPropertyModel::attach()
{
    ColourStage::followEditor(m_editor, this, LutChanged, [this] { refreshFromEditor(); });
}

void ColourLutPropertyModel::detach()
{
    ColourStage::stopFollowing(m_editor, this);
    // Marks a read that is still running, so its table is not committed to a project opened later;
    // attach leaves the mark in place. With no read running the mark is cleared.
    m_importDropped = m_importing;
}

void ColourLutPropertyModel::colourLutDataChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    // Added and changed objects both carry their new state; a removed one is not looked at.
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // Follows only the table the preset points at; changes to other tables are passed over.
        if (entry.objectId != m_lut.dataId || !entry.newObject)
            continue;
        if (const auto *data = entry.newObject.as<ColourLutData>())
            showLutData(*data);
    }
}

bool ColourLutPropertyModel::setEnabled(bool enabled)
{
    return ColourStage::execute(std::make_unique<SetColourLutEnabledCommand>(enabled));
}

void ColourLutPropertyModel::resetToDefaults()
{
    if (m_editor)
        m_editor->resetColourLut();
}

bool ColourLutPropertyModel::importLutFile()
{
    // Keeps the file dialog from opening during an import; importFile tests again before it starts
    // the read.
    if (isImporting())
        return false;
    const QString path = Dialogs::current().getLutFileName(QApplication::activeWindow());
    return !path.isEmpty() && importFile(path);
}

bool ColourLutPropertyModel::importFile(const QString &path)
{
    if (isImporting())
        return false;
    m_importing = true;
    // Clears a mark left by an earlier detach, which would otherwise make finishImport throw this
    // result away.
    m_importDropped = false;
    m_importPath = path;
    m_browseAction->setEnabled(false);
    // The worker gets its own copy of the path and hands back a LutFileRead, so it shares no
    // member with the main thread. True below means that the read has started; importFinished
    // tells whether a table was replaced.
    m_import.setFuture(QtConcurrent::run(&ColourLutPropertyModel::readLutFile, path));
    return true;
}

LutFileRead ColourLutPropertyModel::readLutFile(const QString &path)
{
    LutFileRead read;
    const QFileInfo info(path);
    // Opening is only a test: the temporary QFile closes again at the end of the condition.
    // Directories fail isFile.
    if (!info.isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
        read.error = tr("The file cannot be opened.");
        return read;
    }
    // Tested before the reader runs, so an oversized file is never parsed. The shift turns bytes
    // into MiB for the message: 67108864 bytes would show as 64.
    if (info.size() > MaximumFileBytes) {
        read.error = tr("The file is larger than %1 MiB.").arg(MaximumFileBytes >> 20);
        return read;
    }
    // The reader's defaults are the keywords, comment and quote characters and size limits of
    // the import.
    CubeLutReader reader;
    read.table = readColourLutFile(reader, path);
    // The reader's own message comes first; the general one stands in when it gave none.
    if (!read.table)
        read.error = reader.errorText().isEmpty() ? tr("The file cannot be read.") : reader.errorText();
    return read;
}

void ColourLutPropertyModel::finishImport()
{
    const LutFileRead read = m_import.result();
    // The import state is reset before any of the three outcomes, so it is already over when the
    // command or the message box runs.
    m_importing = false;
    m_browseAction->setEnabled(true);
    bool replaced = false;
    // A dropped read runs no command and shows no message, but importFinished is still sent, with
    // false.
    if (m_importDropped) {
        m_importDropped = false;
    } else if (read.table) {
        replaced = ColourStage::execute(std::make_unique<ReplaceColourLutDataCommand>(
            ColourLutData::TableObjectId, Archive::ConstObjectPtr(std::shared_ptr<const ColourLutData>(read.table))));
    } else {
        // The loaded table stays; the user learns why the file was not taken.
        MessageBoxes::current().critical(
            QApplication::activeWindow(), tr("Import LUT"),
            tr("%1 cannot be imported: %2").arg(QFileInfo(m_importPath).fileName(), read.error));
    }
    emit importFinished(replaced);
}

void ColourLutPropertyModel::refreshFromEditor()
{
    const ColourLut old = m_lut;
    // Taken before m_lut and the table data change, for the comparison further down.
    const bool wasEnabled = isLutEnabled();
    m_lut = m_editor->colourSettings().lut;
    if (m_lut.dataId != old.dataId)
        emitValueChanged(LutDataId);
    // Looked up on each notice, even when the id is the same, since the table stored under it may
    // be another one.
    const Archive::ConstObjectPtr holder = committedTable(m_lut.dataId);
    if (const auto *data = holder.as<ColourLutData>())
        showLutData(*data);
    else
        showNoLutData();
    if (m_lut.strength != old.strength)
        emitValueChanged(LutStrength);
    if (isLutEnabled() != wasEnabled)
        emitValueChanged(LutEnabled);
    // Needed here because showNoLutData leaves the switch alone.
    updateEnabledAction();
}

void ColourLutPropertyModel::showLutData(const ColourLutData &data)
{
    m_fileName = data.fileName;
    m_title = data.title;
    m_sourceKind = int(data.source());
    // A table of size 0 counts as no data, which leaves the switch disabled.
    m_hasData = data.size() != 0;
    // All fields are set before the first signal, so a listener never reads the new file name
    // beside the old title. The id is announced too, because the table behind an unchanged id may
    // have been replaced.
    for (int property : {LutFileName, LutTitle, LutSource, LutDataId, LutEnabled})
        emitValueChanged(property);
    emitFlagsChanged(LutTitle);
    updateEnabledAction();
}

void ColourLutPropertyModel::showNoLutData()
{
    m_fileName.clear();
    m_title.clear();
    m_sourceKind = 0;
    m_hasData = false;
    for (int property : {LutFileName, LutTitle, LutSource})
        emitValueChanged(property);
    emitFlagsChanged(LutTitle);
}

void ColourLutPropertyModel::updateEnabledAction()
{
    m_enableAction->setEnabled(m_hasData);
    // Without the block, setChecked would send toggled, and setEnabled would run a command for a
    // state that came from the project. The earlier block state is put back afterwards, not simply
    // cleared.
    const bool blocked = m_enableAction->blockSignals(true);
    m_enableAction->setChecked(isLutEnabled());
    m_enableAction->blockSignals(blocked);
}
