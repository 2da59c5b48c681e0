// The end of an upload from the remote client (projects aside): the file is committed and handed
// to the part of the system that takes it, and the client is answered where the protocol has an
// answer.
#include "management_app_local/LocalCalvioDelegate.h"
#include "management_app_local/LocalManagementApp.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "processor_comms/CalvioPackets.h"
#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/PropertiesPackets.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

void LocalManagementApp::handleIncomingFile(std::shared_ptr<QSaveFile> file)
{
    switch (m_incomingFileType) {
    case 1:
        // Handled from the event loop, so the next upload may start meanwhile; the parked file
        // and its extra data belong to this upload until then.
        m_incomingFirmwareFile = std::move(file);
        m_incomingFirmwareExtraData = m_incomingExtraData;
        QMetaObject::invokeMethod(
            this, [this] { handleIncomingProcessorFirmware(); }, Qt::QueuedConnection);
        break;
    case 2:
        // Panel firmware stays in the folder of incoming files for the panel firmware reload.
        if (!file->commit())
            logMessage(LogPriorities::Warning, "Incoming panel firmware %s not saved", qPrintable(file->fileName()));
        break;
    case 5:
    case 14:
        m_incomingPackFile = std::move(file);
        handleIncomingFixturePack();
        break;
    case 12: {
        const bool added = handleIncomingCalvioProfile(*file);
        CalvioProfileAddResponsePacket response;
        response.added = added;
        if (auto *comms = ProcessorComms::instance())
            comms->sendPacket(SocketIds::Peer, response, SendTimeoutMs);
        break;
    }
    default:
        // Nothing takes it: dropped uncommitted, which removes it.
        file->cancelWriting();
        break;
    }
}

void LocalManagementApp::handleIncomingFixturePack()
{
    const bool saved = m_incomingPackFile->commit();
    if (m_fixtureLibrary)
        m_fixtureLibrary->handleClientPackFile(m_incomingExtraData, m_incomingPackFile, saved);
}

bool LocalManagementApp::handleIncomingCalvioProfile(QSaveFile &file)
{
    if (!file.commit()) {
        logMessage(LogPriorities::Warning, "Incoming Calvio profile bundle %s not saved", qPrintable(file.fileName()));
        return false;
    }
    const bool added = calvioDelegate().importProfileBundle(file.fileName());
    QFile::remove(file.fileName());
    return added;
}

void LocalManagementApp::handleIncomingProcessorFirmware()
{
    // Its own reference: an upload that ends while a prompt below runs parks another file.
    const std::shared_ptr<QSaveFile> file = std::move(m_incomingFirmwareFile);
    const QByteArray extraData = std::move(m_incomingFirmwareExtraData);
    m_incomingFirmwareFile.reset();
    m_incomingFirmwareExtraData.clear();
    if (!file)
        return;
    quint8 status = FirmwareImportedPacket::ImportFailed;
    QString reloadPath;
    if (file->commit()) {
        status = FirmwareImportedPacket::Imported;
        bool store = false;
        QDataStream in(extraData);
        in >> store;
        if (in.status() != QDataStream::Ok)
            store = false;
        if (!store) {
            reloadPath = file->fileName();
        } else {
            auto *library = ProcessorFirmwareLibrary::instance();
            const QString fileName = QFileInfo(file->fileName()).fileName();
            const ScopedWatchdogOverride watchdog;
            // The library keeps its own copy; the received file goes on every path.
            const auto removeReceived = qScopeGuard([&file] { QFile::remove(file->fileName()); });
            if (library && library->exists(fileName) &&
                askQuestion(tr("Overwrite"), tr("%1 already exists. Do you want to overwrite it?").arg(fileName), 0) !=
                    1)
                return; // declined: no answer and no reload
            if (library && library->importFile(file->fileName()))
                reloadPath = library->absoluteFilePath(fileName);
            else
                status = FirmwareImportedPacket::ImportFailed;
        }
    } else {
        logMessage(LogPriorities::Warning, "Incoming processor firmware %s not saved", qPrintable(file->fileName()));
    }
    FirmwareImportedPacket answer;
    answer.result = status;
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(SocketIds::Peer, answer, SendTimeoutMs);
    if (!reloadPath.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, reloadPath] { reloadProcessorFirmwarePrivate(reloadPath, true); }, Qt::QueuedConnection);
}
