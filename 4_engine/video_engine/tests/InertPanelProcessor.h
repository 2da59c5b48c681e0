#pragma once
// The panel processor base with platform operations that do nothing, for tests and benchmarks of
// what the base keeps itself (records, live gains, parameter writes). batches counts nothing by
// itself; a writer may use it.

#include "video_engine/PanelProcessor.h"

#include "mirel/MirelImage.h"

class InertPanelProcessor : public PanelProcessor
{
public:
    size_t batches = 0;

    void transferMirelImage() override { }

protected:
    void applyColourPreset(const ColourPreset &) override { }
    qint64 parameterWriteInterval() override { return 100; }
    bool stillImageUsesInputRaster() override { return true; }
    void initialise() override { }
    void releaseResources() override { }
    void startOutput(const QSize &) override { }
    void stopOutput() override { }
    void rebuildDescriptors(quint32) override { }
    void writeColourTable(const QByteArray &) override { }
    void setMirelMode(bool) override { }
    void setFreeze(bool) override { }
    void setBlackout(bool) override { }
    void setOutputBitDepth(quint8) override { }
    void setFrameDelay(quint8) override { }
    void showStillImage(const QByteArray &, const QSize &, quint32, quint8) override { }
    void setStillImageActive(bool) override { }
    uchar *mirelImage() override { return image; }

private:
    uchar image[MirelImage::PixelOffset] = {}; // a header of 0 x 0 pixels
};
