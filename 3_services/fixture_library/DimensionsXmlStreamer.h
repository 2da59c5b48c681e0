#pragma once
// The size of a panel type as the element "Dimensions" with the children "HorizontalPixels" and
// "VerticalPixels" (decimal, not 0), "Width" and "Height" (real, above 0), "HorizontalLDMs" and
// "VerticalLDMs" (decimal, not 0, kept in 16 bits) and the ignored "PixelPitch". A child whose
// value fails its check keeps the field's value and raises its message; after the children a pixel
// count still unset raises the message of that count (such a size would reach the rest of the
// system as 4294967295 pixels), and a zero pixel count or a size not above 0 raises "Invalid
// dimensions". Children the element lacks keep the caller's values.
//
// Written only when both pixel counts and both sizes are set; the LDM counts only when both are
// set and not 0. Reals are written with six significant digits.

#include "fixture_library/Dimensions.h"
#include "fixture_library/ZentavoXmlStreamer.h"

#include <QCoreApplication>

class DimensionsXmlStreamer : public ZentavoXmlStreamer<Dimensions>
{
    Q_DECLARE_TR_FUNCTIONS(DimensionsXmlStreamer)

public:
    explicit DimensionsXmlStreamer(quint32 streamVersion,
                                   quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, Dimensions &dimensions) override;
    void write(QXmlStreamWriter &writer, const Dimensions &dimensions) override;
};
