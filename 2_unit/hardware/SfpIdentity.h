#pragma once
// What the unit reads of an SFP+ module (SFF-8472): the identifier on the A0h page (TWSI device
// 0x50), the temperature and optical powers and the maker's user-data marker on the A2h page
// (0x51). The marker is the four bytes that the unit's maker writes into the first bytes of the
// user-writable area of every module it has tested and programmed.

#include <cstdint>

namespace Sfp {

constexpr uint8_t IdentityDevice = 0x50; // A0h
constexpr uint8_t DiagnosticsDevice = 0x51; // A2h

constexpr uint8_t IdentifierRegister = 0; // A0h
constexpr uint8_t IdentifierSfp = 0x03; // SFP or SFP+

constexpr uint8_t TemperatureRegister = 96; // A2h, signed whole degrees, then 1/256 degrees
constexpr uint8_t TxPowerRegister = 102; // A2h, big-endian, 0.1 microwatt
constexpr uint8_t RxPowerRegister = 104;
constexpr uint8_t UserDataRegister = 0x80; // A2h, user-writable up to 0xF7

constexpr char ProgrammedMarker[4] = {'M', 'V', 'R', 'L'};

} // namespace Sfp
