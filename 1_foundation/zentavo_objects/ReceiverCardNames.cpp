/*
 * Maps card, FPGA and layer values to fixed texts and back, and gives the sizes and image file
 * names that belong to a card type. The reverse lookups for cards and FPGA images run the forward
 * name functions over the values from 0 up, so the two directions cannot drift apart. The rest is
 * a plain choice by value, with a fallback where there is no data: a fixed text, a size of 0 or an
 * untouched layout.
 */
#include "zentavo_objects/ReceiverCardNames.h"

#include <QCoreApplication>

namespace {

const char *const UnknownCardText = "Unknown";

// Names are looked up from the lowest value so that the unnamed values read back as the first.
template<class E, class NameOf> E firstValueNamed(const QByteArray &name, int lastValue, NameOf nameOf)
{
    // For cards, "Tarvo" passes the values 0 to 4 and stops at 5, while "Unknown" already matches
    // at 0, so a card of value 2 that is saved by name comes back as 0.
    for (int value = 0; value <= lastValue; ++value)
        if (name == nameOf(E(value)))
            return E(value);
    return E::Invalid;
}

} // namespace

const char *receiverCardTypeName(CardType type)
{
    switch (type) {
    case CardType::Lomex:
        return "Lomex";
    case CardType::LomexPlus:
        return "Lomex+";
    case CardType::Tarvo:
        return "Tarvo";
    default:
        return UnknownCardText;
    }
}

QString receiverCardTypeText(CardType type)
{
    return QString::fromLatin1(receiverCardTypeName(type));
}

CardType cardTypeFromName(const QByteArray &name)
{
    // The 5 is the highest named value, Tarvo. A card type added above it is not found by name
    // until this limit grows too.
    return firstValueNamed<CardType>(name, 5, receiverCardTypeName);
}

// The macro only marks the literals for the translation tools and yields them unchanged, so the
// names do not depend on the language. fpgaTypeDisplayName translates on each call and must use
// the same context, "QObject", to find them.
const char *fpgaTypeName(FpgaType type)
{
    switch (type) {
    case FpgaType::Factory:
        return QT_TRANSLATE_NOOP("QObject", "Factory");
    case FpgaType::Pwm:
        return QT_TRANSLATE_NOOP("QObject", "PWM");
    case FpgaType::Velk:
        return QT_TRANSLATE_NOOP("QObject", "Velk");
    default:
        return QT_TRANSLATE_NOOP("QObject", "Unknown");
    }
}

FpgaType fpgaTypeFromName(const QByteArray &name)
{
    return firstValueNamed<FpgaType>(name, 4, fpgaTypeName);
}

QString fpgaTypeDisplayName(FpgaType type)
{
    return QCoreApplication::translate("QObject", fpgaTypeName(type));
}

const char *physicalLayerName(PhysicalLayer layer)
{
    return layer == PhysicalLayer::Lvcmos ? "LVCMOS" : UnknownCardText;
}

PhysicalLayer physicalLayerFromName(const QByteArray &name)
{
    return name == "LVCMOS" ? PhysicalLayer::Lvcmos : PhysicalLayer::Invalid;
}

bool isLomexCard(CardType type)
{
    return type == CardType::Lomex || type == CardType::LomexPlus;
}

CardType plusCardType(bool plus)
{
    return plus ? CardType::LomexPlus : CardType::Lomex;
}

quint32 cardBlockSize(CardType type)
{
    if (isLomexCard(type))
        return 262144;
    return type == CardType::Tarvo ? 1048576 : 0;
}

// The values stand in the order of the struct's members. In both layouts the second data offset
// lies one image slot after the first: 26214400 + 1048576 = 27262976 and 27262976 + 2097152 =
// 29360128.
void cardMemoryLayout(CardType type, CardMemoryLayout &layout)
{
    if (isLomexCard(type))
        layout = {33554432, 65536, 1048576, 26214400, 27262976};
    else if (type == CardType::Tarvo)
        layout = {67108864, 65536, 2097152, 27262976, 29360128};
}

QString factoryImageFileName(CardType type)
{
    switch (type) {
    case CardType::Lomex:
        return QStringLiteral("mavrel_lomex_factory.bin");
    case CardType::LomexPlus:
        return QStringLiteral("mavrel_lomexplus_factory.bin");
    case CardType::Tarvo:
        return QStringLiteral("mavrel_tarvo_factory.bin");
    default:
        return QString::fromLatin1(UnknownCardText);
    }
}

QString niosImageFileName(CardType type, bool velkVariant)
{
    if (velkVariant)
        return QStringLiteral("velk_%1.nios");
    if (isLomexCard(type))
        return QStringLiteral("pelgor_%1.nios");
    if (type == CardType::Tarvo)
        return QStringLiteral("tolvik_%1.nios");
    return QString::fromLatin1(UnknownCardText);
}

QString efpgaImageFileName(CardType type, FpgaType fpgaType, bool velkVariant)
{
    // The variant flag goes before both types, so it gives a file name even for an unknown card.
    // Without it only Pwm has images, and FpgaType::Velk alone falls through to the fallback text.
    if (velkVariant)
        return QStringLiteral("velk_%1.efpga");
    if (fpgaType != FpgaType::Pwm)
        return QString::fromLatin1(UnknownCardText);
    switch (type) {
    case CardType::LomexPlus:
        return QStringLiteral("ruskel_lvcmos_pwm_%1.efpga");
    case CardType::Tarvo:
        return QStringLiteral("tolvik_lvcmos_pwm_%1.efpga");
    case CardType::Lomex:
        return QStringLiteral("pelgor_lvcmos_pwm_%1.efpga");
    default:
        return QString::fromLatin1(UnknownCardText);
    }
}
