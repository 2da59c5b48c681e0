/*
 * Keeps the one helper behind a file-level pointer that create sets and that destroyInstance or
 * the destructor clears, so create may run again after a destruction. The constructor gives both
 * actions their shortcuts and icons once and leaves the texts to retranslate, which can be
 * repeated when the language changes.
 */
#include "models/ClipboardHelper.h"

#include "vortan_core/Log.h"

#include <QAction>
#include <QIcon>

namespace {

ClipboardHelper *clipboardHelper = nullptr;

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
    m_pasteAction->setShortcut(QKeySequence::Paste);
    m_pasteAction->setIcon(QIcon(QStringLiteral(":/icons/paste_16x16.png")));
    m_pasteAction->setEnabled(false);
    retranslate();
}

ClipboardHelper::~ClipboardHelper()
{
    // Covers a helper deleted directly rather than through destroyInstance: instance then returns
    // null, not a dangling pointer.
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
