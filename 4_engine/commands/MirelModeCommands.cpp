/*
 * Connects each mode switch to its undo text and to the one bool of MirelModeData that it writes;
 * all go through mirelModeDataRef and leave the writing to SettingsFieldCommand, so the
 * constructors differ only in text and member pointer.
 */
#include "commands/MirelModeCommands.h"

#include "zentavo_objects/WellKnownObjects.h"

namespace {

// These are named arrays because a string literal cannot be a template argument of
// translatedUndoText. QT_TRANSLATE_NOOP only marks them for extraction; a lookup finds the
// translation only under the same QObject context and source text.
constexpr char SeamCorrectionText[] = QT_TRANSLATE_NOOP("QObject", "Enable Seam Correction");
constexpr char ModuleCmsText[] = QT_TRANSLATE_NOOP("QObject", "Enable Module CMS");
constexpr char HideAdjustmentsText[] = QT_TRANSLATE_NOOP("QObject", "Hide Adjustments");
constexpr char FineControlsText[] = QT_TRANSLATE_NOOP("QObject", "Toggle MIREL Fine Controls");

} // namespace

EnableSeamCorrectionCommand::EnableSeamCorrectionCommand(bool enabled, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<SeamCorrectionText>, mirelModeDataRef,
                           &MirelModeData::seamCorrectionEnabled, enabled, parent)
{ }

EnableModuleCMSCommand::EnableModuleCMSCommand(bool enabled, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<ModuleCmsText>, mirelModeDataRef, &MirelModeData::moduleCmsEnabled,
                           enabled, parent)
{ }

HideAdjustmentsCommand::HideAdjustmentsCommand(bool hidden, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<HideAdjustmentsText>, mirelModeDataRef, &MirelModeData::hideAdjustments,
                           hidden, parent)
{ }

MirelFineControlsCommand::MirelFineControlsCommand(bool enabled, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<FineControlsText>, mirelModeDataRef, &MirelModeData::fineControls,
                           enabled, parent)
{ }
