/*
 * Moves fixtures and groups from the selection to the system clipboard and from there into paste
 * commands. Copying serialises the selection and sets the paste offset to one step; a clipboard
 * change drops the decoded content and lifts a refusal. A paste must run decode, then placePaste,
 * then build its command, because decode supplies the bounds that placePaste centres and may reset
 * the offset that placePaste replaces. The decoded content, its bounds and the offset carry over
 * from one paste to the next.
 */
#include "models/ClipboardHelper.h"

#include "models/ClipboardContent.h"
#include "models/CommittedObjects.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/ApplicationVersion.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureDeletionCommands.h"
#include "commands/GroupCopyCommands.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>

namespace {

ClipboardHelper *clipboardHelper = nullptr;

QString format(const char *mimeType)
{
    return QString::fromLatin1(mimeType);
}

const QMimeData *clipboardData()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

void setClipboardData(const char *mimeType, const QByteArray &bytes)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // The clipboard takes ownership of the mime data in setMimeData, so it must not be deleted
    // here.
    auto *mime = new QMimeData;
    mime->setData(format(mimeType), bytes);
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}

// The version bytes of a payload, as the reader of the version understands them, against ours.
bool isOwnVersion(const QByteArray &version)
{
    // Both sides are compared as the bytes SoftwareVersion writes, so the received bytes are
    // parsed and written again first.
    return SoftwareVersion::fromByteArray(version).toByteArray() == applicationSoftwareVersion().toByteArray();
}

} // namespace

ClipboardHelper *ClipboardHelper::create()
{
    if (clipboardHelper)
        reportFatalError("Assert: '!instance' is FALSE", __LINE__, __FILE__);
    clipboardHelper = new ClipboardHelper;
    return clipboardHelper;
}

ClipboardHelper *ClipboardHelper::instance()
{
    return clipboardHelper;
}

void ClipboardHelper::destroyInstance()
{
    delete clipboardHelper;
    clipboardHelper = nullptr;
}

ClipboardHelper::ClipboardHelper() : m_copyAction(new QAction(this)), m_pasteAction(new QAction(this))
{
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setIcon(QIcon(QStringLiteral(":/icons/copy_16x16.png")));
    m_copyAction->setEnabled(false);
    connect(m_copyAction, &QAction::triggered, this, &ClipboardHelper::copyToClipboard);
    m_pasteAction->setShortcut(QKeySequence::Paste);
    m_pasteAction->setIcon(QIcon(QStringLiteral(":/icons/paste_16x16.png")));
    m_pasteAction->setEnabled(false);
    connect(m_pasteAction, &QAction::triggered, this, &ClipboardHelper::pasteFromClipboard);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardHelper::handleClipboardChange);
    ContextMenuActions::registerAction(ContextMenuActions::Copy, m_copyAction);
    ContextMenuActions::registerAction(ContextMenuActions::Paste, m_pasteAction);
    retranslate();
}

ClipboardHelper::~ClipboardHelper()
{
    // Clearing the pointer here too keeps instance() from returning a dead object when the helper
    // is deleted without destroyInstance().
    if (clipboardHelper == this)
        clipboardHelper = nullptr;
}

void ClipboardHelper::retranslate()
{
    m_copyAction->setText(tr("Copy"));
    m_copyAction->setToolTip(tr("Copy"));
    m_pasteAction->setText(tr("Paste"));
    m_pasteAction->setToolTip(tr("Paste"));
}

bool ClipboardHelper::canPaste()
{
    // Looks at the formats alone and decodes nothing, so Paste can be enabled for content that the
    // first paste then refuses.
    const QMimeData *data = clipboardData();
    return data &&
        (data->hasFormat(format(ClipboardPayload::FixturesMimeType)) ||
         data->hasFormat(format(ClipboardPayload::GroupsMimeType)));
}

void ClipboardHelper::updatePasteAction()
{
    m_pasteAction->setEnabled(!m_refused && canPaste());
}

void ClipboardHelper::projectClosed()
{
    // The decoded content and m_refused stay as they are, so a later updatePasteAction() can
    // enable Paste again for the same clipboard.
    m_pasteAction->setEnabled(false);
}

void ClipboardHelper::handleClipboardChange()
{
    // The refusal must be lifted before updatePasteAction(), which reads it. The paste offset is
    // left alone, so the step set by copyToClipboard() survives the change signal that the copy
    // itself sets off.
    m_fixtures.reset();
    m_groups.reset();
    m_refused = false;
    updatePasteAction();
}

void ClipboardHelper::movePasteOffset(const QPointF &delta)
{
    // The flag starts true and is cleared by the first placePaste(); nothing sets it again, so
    // from then on drags of copied originals count as well.
    if (!m_dragsIgnored)
        m_pasteOffset += delta;
}

bool ClipboardHelper::hasMirelData()
{
    const QMimeData *data = clipboardData();
    return data && data->hasFormat(format(ClipboardPayload::MirelMimeType));
}

void ClipboardHelper::setMirelData(const QByteArray &bytes)
{
    // This displaces copied fixtures or groups, and canPaste() does not accept the Mirel format,
    // so Paste goes off with the clipboard change.
    setClipboardData(ClipboardPayload::MirelMimeType, bytes);
}

QByteArray ClipboardHelper::mirelData()
{
    const QMimeData *data = clipboardData();
    if (!data || !data->hasFormat(format(ClipboardPayload::MirelMimeType)))
        return QByteArray();
    return data->data(format(ClipboardPayload::MirelMimeType));
}

double ClipboardHelper::pasteStep()
{
    const Archive::ConstObjectPtr object = ItemModels::committedObject(canvasPropertiesRef);
    const auto *canvas = object.as<CanvasProperties>();
    // An interpolated canvas with a pixel pitch of 2.5 gives a step of 25; any other canvas, or a
    // project without canvas properties, gives 10.
    return canvas && canvas->interpolated ? 10.0 * canvas->pixelPitch : 10.0;
}

quint32 ClipboardHelper::currentLayer() const
{
    return m_currentLayer ? m_currentLayer() : Archive::INVALID_OBJECT;
}

void ClipboardHelper::copyToClipboard()
{
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    const qint32 kind = selection->currentKind();
    if (kind == ZentavoSelectionManager::Groups) {
        setClipboardData(ClipboardPayload::GroupsMimeType,
                         ClipboardPayload::copyGroups(selection->selection(ZentavoSelectionManager::Groups)));
    } else if (kind == ZentavoSelectionManager::Fixtures || kind == ZentavoSelectionManager::Panels) {
        // A panel selection also selects the fixtures of its panels.
        const Bitvector &fixtures = selection->selection(ZentavoSelectionManager::Fixtures);
        // With no fixtures selected, the clipboard and the paste offset both keep what they had.
        if (fixtures.none())
            return;
        setClipboardData(ClipboardPayload::FixturesMimeType, ClipboardPayload::copyFixtures(fixtures));
    } else {
        return;
    }
    // The first paste of a fresh copy lands one step right of and below the originals, unless
    // placePaste() finds a context menu position.
    const double step = pasteStep();
    m_pasteOffset = QPointF(step, step);
}

void ClipboardHelper::refuseContent()
{
    // Both holders are emptied, and m_refused makes pasteFromClipboard() return early even if it
    // is called without the action.
    m_fixtures.reset();
    m_groups.reset();
    m_refused = true;
    m_pasteAction->setEnabled(false);
}

void ClipboardHelper::takeHeaderProcess(qint64 processId)
{
    // Content of another process lands on its copied positions.
    if (processId != qint64(QCoreApplication::applicationPid()))
        m_pasteOffset = QPointF(0.0, 0.0);
}

template<class Content, class Reader>
bool ClipboardHelper::decode(std::unique_ptr<Content> &held, const QByteArray &bytes, Reader read)
{
    // Content already held has passed the checks. Returning here also skips takeHeaderProcess(),
    // which would otherwise put the offset of another process's content back to zero at each paste
    // and stack the copies on one spot.
    if (held)
        return true;
    auto content = std::make_unique<Content>();
    ClipboardPayload::Header header;
    QRectF bounds;
    // The header and bounds are read into locals, so failed content leaves m_bounds and the offset
    // untouched. The version is compared after the read, which fills the header; templateLinkCount
    // lets the reader ask for a template's number of links.
    if (!read(bytes, header, *content, bounds, &ClipboardPayload::templateLinkCount) || !isOwnVersion(header.version)) {
        logMessage(LogPriorities::Notice, "Clipboard content of %d bytes not pasted: unreadable or another version",
                   int(bytes.size()));
        refuseContent();
        return false;
    }
    takeHeaderProcess(header.processId);
    m_bounds = bounds;
    held = std::move(content);
    return true;
}

void ClipboardHelper::placePaste()
{
    if (ActionManager *actions = ActionManager::instance()) {
        const ContextMenuTarget &target = actions->contextMenuTarget();
        // The offset is a move, not a target point: with the content centred on (50, 40) and a
        // menu opened at (200, 100) it becomes (150, 60). It replaces the offset built up by
        // earlier pastes and drags.
        if (target.hasScenePosition)
            m_pasteOffset = target.scenePosition - m_bounds.center();
    }
    m_dragsIgnored = false;
}

void ClipboardHelper::pasteFromClipboard()
{
    const quint32 layerId = currentLayer();
    const QMimeData *data = clipboardData();
    if (!data || m_refused)
        return;
    std::unique_ptr<ArchiveCommand> command;
    // If the clipboard offers both formats, the fixtures win.
    if (data->hasFormat(format(ClipboardPayload::FixturesMimeType))) {
        if (!decode(m_fixtures, data->data(format(ClipboardPayload::FixturesMimeType)),
                    &ClipboardPayload::readFixturesPayload))
            return;
        placePaste();
        command = std::make_unique<PasteFixtureCommand>(*m_fixtures, layerId, m_pasteOffset);
    } else if (data->hasFormat(format(ClipboardPayload::GroupsMimeType))) {
        if (!decode(m_groups, data->data(format(ClipboardPayload::GroupsMimeType)),
                    &ClipboardPayload::readGroupsPayload))
            return;
        placePaste();
        command = std::make_unique<PasteGroupCommand>(*m_groups, layerId, m_pasteOffset);
    } else {
        return;
    }
    // The offset advances only when executeCommand() returns true. On a canvas that is not
    // interpolated, repeated pastes of an own copy use (10, 10), (20, 20) and so on, while content
    // of another process starts at (0, 0).
    if (executeCommand(command)) {
        const double step = pasteStep();
        m_pasteOffset += QPointF(step, step);
    }
}
