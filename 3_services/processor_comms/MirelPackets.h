#pragma once
// Packets of the Mirel seam and module adjustment, handed field for field to the seam and
// calibration engine (the finalise flag to the application object's end of Mirel mode).
//
//   181 MIREL_REDRAW               float x; float y; int32 red, green, blue; bool band active;
//                                  bool cursor hidden; double cursor pitch (the binary stream
//                                  widens each float to 8 bytes)
//   182 MIREL_SEAM_ADJUSTMENT      int32 value; uint16 type
//   183 MIREL_MODULE_ADJUSTMENT    int32 value; uint32 type; uint32 red; uint32 green; uint16 blue
//   184 MIREL_FINALISE_ADJUSTMENT  bool commit
//   185 MIREL_RESET_ADJUSTMENT     int32 type; uint32 red; uint32 green; uint32 blue
//   186 MIREL_RESET                bool seams
//   187 MIREL_INTERRUPT            bool enable
//   188 MIREL_COPY_REQUEST         none
//   189 MIREL_COPY_DATA            QByteArray data (both directions)
//
// The fields keep their defaults when a packet comes with an empty payload.

#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QPointF>

// The packets that carry one bool.
template<int Type> class MirelFlagPacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        in >> flag;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << flag;
        return true;
    }

    bool flag = false;
};

// The cursor point is held in doubles but travels in floats, so it comes back at float
// precision.
class MirelRedrawPacket : public TypedPacket<181>
{
public:
    bool read(InStream &in) override
    {
        float x = 0;
        float y = 0;
        in >> x >> y >> red >> green >> blue >> bandActive >> cursorHidden >> cursorPitch;
        cursorPoint = QPointF(double(x), double(y));
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << float(cursorPoint.x()) << float(cursorPoint.y()) << red << green << blue << bandActive << cursorHidden
            << cursorPitch;
        return true;
    }

    QPointF cursorPoint{-1.0, -1.0};
    qint32 red = -1;
    qint32 green = -1;
    qint32 blue = -1;
    bool bandActive = false;
    bool cursorHidden = true;
    double cursorPitch = -1.0;
};

class MirelSeamAdjustmentPacket : public TypedPacket<182>
{
public:
    bool read(InStream &in) override
    {
        in >> value >> adjustmentType;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << value << adjustmentType;
        return true;
    }

    qint32 value = 0;
    quint16 adjustmentType = 14;
};

class MirelModuleAdjustmentPacket : public TypedPacket<183>
{
public:
    bool read(InStream &in) override
    {
        in >> value >> adjustmentType >> red >> green >> blue;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << value << adjustmentType << red << green << blue;
        return true;
    }

    qint32 value = 0;
    quint32 adjustmentType = 14;
    quint32 red = 0;
    quint32 green = 0;
    quint16 blue = 0;
};

class MirelFinaliseAdjustmentPacket : public MirelFlagPacket<184>
{ };

class MirelResetAdjustmentPacket : public TypedPacket<185>
{
public:
    bool read(InStream &in) override
    {
        in >> adjustmentType >> red >> green >> blue;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << adjustmentType << red << green << blue;
        return true;
    }

    qint32 adjustmentType = 14;
    quint32 red = 0;
    quint32 green = 0;
    quint32 blue = 0;
};

class MirelResetPacket : public MirelFlagPacket<186>
{ };

class MirelInterruptPacket : public MirelFlagPacket<187>
{ };

class MirelCopyRequestPacket : public TypedPacket<188>
{ };

// The Mirel parameters of the modules to copy, from the engine, or to paste, from the client.
class MirelCopyDataPacket : public TypedPacket<189>
{
public:
    bool read(InStream &in) override
    {
        in >> data;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << data;
        return true;
    }

    QByteArray data;
};
