#pragma once
// The black-body (Planckian) locus over a range of colour temperatures, drawn in 10 % temperature
// steps as a line in tints of the black bodies' own colours. Interface thread.

#include "vortan_core/Spectrum.h"
#include "vortan_widgets/XYPickerLayerItem.h"

#include <cstdint>
#include <vector>

// The temperatures (kelvin) the locus passes through from lowestK to highestK: 10 % steps, the
// last one shortened to land on highestK. Steps start at 10 K and are at least 1 K, so that the
// walk always ends (and 0 K, which Planck's law cannot take, is never used). Empty when lowestK
// is above highestK.
std::vector<uint32_t> blackBodyTemperatures(uint32_t lowestK, uint32_t highestK);

class BlackBodyLayerItem : public XYPickerLayerItem
{
public:
    explicit BlackBodyLayerItem(QGraphicsItem *parent = nullptr);

    uint32_t minimumTemperature() const { return m_lowestK; }
    uint32_t maximumTemperature() const { return m_highestK; }
    // The highest temperature follows when it would fall below; neither repaints.
    void setMinimumTemperature(uint32_t kelvin);
    // The lowest temperature follows when it would rise above.
    void setMaximumTemperature(uint32_t kelvin);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    uint32_t m_lowestK = 0;
    uint32_t m_highestK = 25000;
    Spectrum m_white;
};
