/*
 * Translates the unit's board calls into calls on the coprocessor link or on IoEth's card
 * functions, and converts a reply where the two sides' types differ. Coprocessor calls pick their
 * link through link() at the time of the call, and the firmware check is handed that same link. A
 * request that fails returns false before its reply is converted, so no half-filled record is
 * passed on. The card getters report what the last detection left in IoEth, so detectIoCard()
 * comes before them.
 */
#include "nerin_ioeth/UnitBoardControllers.h"

#include "hardware/CoprocessorLink.h"
#include "hardware/FirmwareVersionCheck.h"
#include "nerin_ioeth/IoEth.h"
#include "nerin_ioeth/IoEthCopperPhys.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace IoEth {

namespace {

// The unit's check: versions compared with the package, chips reprogrammed over serial-wire debug.
class LinkFirmwareCheck : public Hardware::FirmwareVersionCheck
{
public:
    bool check(Hardware::CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override
    {
        return link.checkFirmware(coprocessorUsable, hdmiCoprocessorUsable);
    }
};

Hardware::FirmwareVersionCheck &defaultCheck()
{
    static LinkFirmwareCheck check;
    return check;
}

// Turns an optional reading into a value with a validity flag; no reading gives a
// default-constructed result. The clamp is done in int because the result is unsigned: -5 becomes
// 0, where a plain cast to uint16_t would give 65531.
template<typename Degrees> Hardware::IoCardTemperature temperature(const std::optional<Degrees> &degrees)
{
    if (!degrees)
        return {};
    return {uint16_t(std::max<int>(0, *degrees)), true};
}

} // namespace

UnitBoardControllers::UnitBoardControllers(Hardware::FirmwareVersionCheck *check, Hardware::CoprocessorLink *link)
    : m_check(check ? check : &defaultCheck()), m_link(link)
{ }

Hardware::CoprocessorLink &UnitBoardControllers::link() const
{
    // The process-wide link is looked up on each call and not stored, so constructing the object
    // does not touch it.
    return m_link ? *m_link : Hardware::coprocessorLink();
}

bool UnitBoardControllers::versionReply(bool &coprocessorUsable, bool &hdmiCoprocessorUsable)
{
    return m_check->check(link(), coprocessorUsable, hdmiCoprocessorUsable);
}

Hardware::McuVersion UnitBoardControllers::mainMcuVersion()
{
    // The link keeps the build byte whole; its bit 7 marks a beta build, not a part of the number.
    const std::array<uint8_t, 3> kept = link().firmwareVersion();
    // A beta build 5 arrives as 0x85 and is returned as 5.
    return {kept[0], kept[1], uint8_t(kept[2] & 0x7F)};
}

Hardware::McuVersion UnitBoardControllers::hdmiMcuVersion()
{
    return link().hdmiFirmwareVersion();
}

bool UnitBoardControllers::requestBoardRevision(uint8_t &revision, uint32_t timeoutMs)
{
    return link().requestBoardRevision(revision, timeoutMs);
}

bool UnitBoardControllers::requestResetReason(Hardware::CoprocessorResetCause &cause, uint32_t timeoutMs)
{
    // The reply's 16-bit value holds the reason in its low byte and the held flag in its high one.
    Hardware::CoprocessorResetReason record;
    // On failure cause keeps its old contents. A reply of 0x0103 gives reason 3 and held 1.
    if (!link().requestResetReason(record, timeoutMs))
        return false;
    cause.reason = uint8_t(record.reason & 0xFF);
    cause.held = uint8_t(record.reason >> 8);
    return true;
}

bool UnitBoardControllers::requestDipSwitches(uint8_t &switches, uint32_t timeoutMs)
{
    return link().requestDipSwitches(switches, timeoutMs);
}

bool UnitBoardControllers::requestSensors(Hardware::SensorBlock &block, uint32_t timeoutMs)
{
    Hardware::CoprocessorTemperatures record{};
    if (!link().requestTemperatures(record, timeoutMs))
        return false;
    // Reached only with a complete record, so a failed request leaves block as it was.
    std::copy(record.begin(), record.end(), block.begin());
    return true;
}

bool UnitBoardControllers::readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t timeoutMs)
{
    return link().readEeprom(address, buffer, length, timeoutMs);
}

void UnitBoardControllers::setButtonHandler(ButtonHandler handler)
{
    // An empty handler has to clear the callback: wrapped in the lambda below it would make a
    // callback that is set but calls nothing valid.
    if (!handler) {
        link().setStatusCallback({});
        return;
    }
    link().setStatusCallback([handler](const uint8_t *payload, int length) {
        // Payloads shorter than two bytes are dropped; bytes after the second are ignored.
        if (length >= 2)
            handler(payload[0], payload[1]);
    });
}

bool UnitBoardControllers::sendFpgaConfiguration(const uint8_t *data, uint32_t size, uint32_t timeoutMs)
{
    return link().sendFpgaConfiguration(data, size, timeoutMs);
}

bool UnitBoardControllers::tickleWatchdog(uint16_t watchdogTimeoutMs, uint32_t timeoutMs)
{
    return link().tickleWatchdog(watchdogTimeoutMs, timeoutMs);
}

bool UnitBoardControllers::resetBoard(uint32_t timeoutMs)
{
    return link().resetBoard(timeoutMs);
}

bool UnitBoardControllers::setLeds(uint8_t setMask, uint8_t clearMask, uint8_t mode, uint32_t timeoutMs)
{
    return link().setLeds(setMask, clearMask, mode, timeoutMs);
}

void UnitBoardControllers::stopCommsThread()
{
    link().stopCommsThread();
}

bool UnitBoardControllers::detectIoCard(const std::array<MacAddress, 8> &macTable, int flags)
{
    return detectBoard(std::vector<MacAddress>(macTable.begin(), macTable.end()), uint32_t(flags));
}

uint8_t UnitBoardControllers::ioCardType()
{
    return boardType();
}

bool UnitBoardControllers::checkSfpIdentity()
{
    // The type is tested first because allSfpProgrammed() is false on a configured Brisal card,
    // which would otherwise fail the check.
    return boardType() == BrisalBoard || allSfpProgrammed();
}

uint8_t UnitBoardControllers::ioCardVariant()
{
    // IoEth keeps the variant (ID bits 3-4 plus the type's base) as its "revision".
    return boardRevision();
}

uint8_t UnitBoardControllers::ioCardRevision()
{
    // ... and the revision (ID bits 5-7) as its "build".
    return boardBuild();
}

void UnitBoardControllers::phyFirmwareVersion(uint8_t (&version)[4])
{
    const std::array<uint8_t, 4> loaded = copperPhyFirmwareVersion();
    std::copy(loaded.begin(), loaded.end(), version);
}

Hardware::IoCardTemperature UnitBoardControllers::phyTemperature(int phy)
{
    return temperature(copperPhyTemperature(phy));
}

Hardware::IoCardTemperature UnitBoardControllers::sfpTemperature(int module)
{
    // The namespace must be spelled out: the bare name would find this member function, not the
    // free one.
    return temperature(IoEth::sfpTemperature(module));
}

void UnitBoardControllers::holdIoCardInReset()
{
    shutdown();
}

} // namespace IoEth
