#pragma once
// The receiver-card side of a panel type's platform: the card type, the kind of FPGA image the
// card runs and the physical layer towards the modules, with the fixed names that template files
// store in their "Platform" element (readers pass the attribute text converted to the local
// 8-bit encoding; comparison is exact and case-sensitive); the card types' fixed numbers; and the
// file names of the firmware images the panel image cache looks for. Pure functions; any thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Values 0 to 2 have no name of their own ("Unknown").
enum class CardType : qint32 { Invalid = -1, Unknown = 0, Lomex = 3, LomexPlus = 4, Tarvo = 5 };
// Value 2 has no name of its own ("Unknown").
enum class FpgaType : qint32 { Invalid = -1, Unknown = 0, Factory = 1, Pwm = 3, Velk = 4 };
enum class PhysicalLayer : qint32 { Invalid = -1, Lvcmos = 0 };

// "Lomex", "Lomex+", "Tarvo"; "Unknown" for every other value. Not translated.
const char *receiverCardTypeName(CardType type);
QString receiverCardTypeText(CardType type);
// The first value from 0 to 5 whose name equals the text, so "Unknown" gives 0; Invalid when none.
CardType cardTypeFromName(const QByteArray &name);

// "Factory", "PWM", "Velk"; "Unknown" for every other value.
const char *fpgaTypeName(FpgaType type);
// The first value from 0 to 4 whose name equals the text ("Unknown" gives 0); Invalid when none.
FpgaType fpgaTypeFromName(const QByteArray &name);
// The name translated in the context "QObject".
QString fpgaTypeDisplayName(FpgaType type);

// "LVCMOS" for Lvcmos, "Unknown" otherwise.
const char *physicalLayerName(PhysicalLayer layer);
// Lvcmos for "LVCMOS"; Invalid for every other text, "Unknown" included.
PhysicalLayer physicalLayerFromName(const QByteArray &name);

// The flash layout of a card type, in bytes.
struct CardMemoryLayout
{
    quint32 flashSizeBytes = 0;
    quint32 sectorSizeBytes = 0;
    quint32 imageSlotSizeBytes = 0;
    quint32 firstDataOffsetBytes = 0;
    quint32 secondDataOffsetBytes = 0;
};

// Lomex and LomexPlus.
bool isLomexCard(CardType type);
// LomexPlus when the card is a plus card, else Lomex.
CardType plusCardType(bool plus);
// 262144 for the Lomex cards, 1048576 for Tarvo, 0 otherwise.
quint32 cardBlockSize(CardType type);
// Fills the layout of the Lomex cards and Tarvo; leaves it unchanged for every other value.
void cardMemoryLayout(CardType type, CardMemoryLayout &layout);

// Image file names; "%1" stands for the image version that the caller fills in, "Unknown" for a
// card (or FPGA) type without an image.
QString factoryImageFileName(CardType type);
QString niosImageFileName(CardType type, bool velkVariant);
QString efpgaImageFileName(CardType type, FpgaType fpgaType, bool velkVariant);
