/*
 * Works out which part of a measured input is shown and where on the canvas. Setters store a
 * setting and mark the placement dirty; update recomputes when the mark or a new input size calls
 * for it. The computation limits the crop, applies the scaling mode and then clips to the canvas,
 * each step working on the sizes the one before left. The effective rectangles count only while
 * valid is 1: when a computation gives up, the earlier ones remain in place.
 */
#include "hardware/InputPlacement.h"

#include <algorithm>

namespace Hardware {

namespace {

constexpr int canvas = InputPlacement::CanvasSize;
constexpr int minimum = InputPlacement::MinSize;

} // namespace

void InputPlacement::setCrop(uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    const CropRect next{x, y, width, height};
    if (next == crop)
        return;
    crop = next;
    // While disabled the value is only stored; switching the placement on marks it dirty and
    // brings the value in.
    if (enabled)
        dirty = 1;
}

void InputPlacement::setDestination(int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    const CanvasRect next{x, y, width, height};
    // Compared with the base, not the adjusted rectangle: setting the same base again keeps an
    // adjustment, a different base drops it.
    if (next == baseDestination)
        return;
    baseDestination = next;
    destination = next;
    if (enabled)
        dirty = 1;
}

void InputPlacement::adjustDestination(int dx, int dy, int dw, int dh)
{
    // Offsets start from the base and do not add up: with a base x of 100, dx = 10 twice gives
    // 110, and all zeros restore the base.
    const CanvasRect next{int16_t(baseDestination.x + dx), int16_t(baseDestination.y + dy),
                          uint16_t(std::max(0, baseDestination.width + dw)),
                          uint16_t(std::max(0, baseDestination.height + dh))};
    if (next == destination)
        return;
    destination = next;
    if (enabled)
        dirty = 1;
}

void InputPlacement::setScalingMode(uint32_t mode)
{
    if (mode == scalingMode)
        return;
    scalingMode = mode;
    if (enabled)
        dirty = 1;
}

void InputPlacement::setScalerFilter(uint32_t filter)
{
    if (filter == scalerFilter)
        return;
    scalerFilter = filter;
    dirty = 1;
}

void InputPlacement::setEnabled(bool on)
{
    if (uint8_t(on) == enabled)
        return;
    enabled = on;
    dirty = 1;
}

void InputPlacement::update(uint16_t width, uint16_t height)
{
    if (width == lastInputWidth && height == lastInputHeight && !dirty)
        return;
    lastInputWidth = width;
    lastInputHeight = height;
    dirty = 0;
    // Cleared first because compute may return early; with dirty cleared too, a refused placement
    // is not tried again until the size or a setting changes.
    valid = 0;
    compute(width, height);
}

void InputPlacement::compute(uint16_t w, uint16_t h)
{
    if (!enabled) {
        const uint16_t cw = std::max<uint16_t>(w, minimum);
        const uint16_t ch = std::max<uint16_t>(h, minimum);
        effectiveCrop = {0, 0, cw, ch};
        effectiveDestination = effectiveCrop;
        valid = 1;
        return;
    }
    const int dx = destination.x;
    const int dy = destination.y;
    const int dw = destination.width;
    const int dh = destination.height;
    if (dx + dw < 1 || dx > canvas - 1 || dy + dh < 1 || dy > canvas - 1)
        return;

    // The source crop in 16-bit unsigned arithmetic, as the block's registers take it: an input
    // narrower than 32 wraps w - 32 round and leaves the crop's own offset.
    int cx = std::min<uint16_t>(uint16_t(w - minimum), crop.x);
    int cy = std::min<uint16_t>(uint16_t(h - minimum), crop.y);
    int cw = crop.width == 0 ? w : std::min<uint16_t>(uint16_t(w - cx), crop.width);
    int ch = crop.height == 0 ? h : std::min<uint16_t>(uint16_t(h - cy), crop.height);
    if (cw < minimum) {
        if (w < minimum)
            return;
        cw = minimum;
        if (w <= cx + minimum)
            cx = w - minimum;
    } else if (w < cx + cw) {
        // A crop width of 0 began as the whole input, so the offset comes off here: 1920 wide with
        // cx = 100 gives 1820.
        cw = w - cx;
    }
    if (ch < minimum) {
        if (h < minimum)
            return;
        ch = minimum;
        if (h <= cy + minimum)
            cy = h - minimum;
    } else if (h < cy + ch) {
        ch = std::min(h - cy, canvas);
    } else {
        ch = std::min(ch, canvas);
    }
    cw = std::min(cw, canvas);

    int x = dx;
    int y = dy;
    int width = dw;
    int height = dh;
    const double sourceAspect = double(cw) / double(ch);
    const double destinationAspect = double(dw) / double(dh);
    switch (scalingMode) {
    case Fit:
        // A 1920 x 1080 crop in a 1024 x 1024 destination takes the other branch: width 1024,
        // height 1024 * 1080 / 1920 = 576, y moved by 224.
        if (sourceAspect <= destinationAspect) {
            height = std::max(dh, minimum);
            width = std::max(dh * cw / ch, minimum);
            x += (dw - width) / 2;
        } else {
            width = std::max(dw, minimum);
            height = std::max(dw * ch / cw, minimum);
            y += (dh - height) / 2;
        }
        break;
    case Fill:
        if (sourceAspect <= destinationAspect) {
            const int cropped = dw ? std::max(dh * cw / dw, minimum) : minimum;
            cy += (ch - cropped) / 2;
            ch = cropped;
        } else {
            // The same sizes cut the crop to 1024 * 1080 / 1024 = 1080 wide and move cx by 420,
            // leaving the destination full; testing dh avoids dividing by zero.
            const int cropped = dh ? std::max(dw * ch / dh, minimum) : minimum;
            cx += (cw - cropped) / 2;
            cw = cropped;
        }
        break;
    case OneToOne:
        width = cw = std::max(std::min(cw, dw), minimum);
        height = ch = std::max(std::min(ch, dh), minimum);
        break;
    default:
        break;
    }

    // Clip to the canvas; the cuts come off the source crop, in source pixels unless one to one.
    const bool convert = scalingMode != OneToOne;
    const auto cutX = [&](int cut, int span) { return convert && span > 0 ? cut * cw / span : cut; };
    const auto cutY = [&](int cut, int span) { return convert && span > 0 ? cut * ch / span : cut; };
    if (x < 0) {
        const int left = -x;
        // Taken before width shrinks, since the span must match the current cw: 1920 source pixels
        // over a width of 960 at x = -96 lose 192, leaving 1728 over 864.
        const int cut = cutX(left, width);
        x = 0;
        width = std::max(0, width - left);
        cx += cut;
        cw = std::max(0, cw - cut);
    }
    if (x + width > canvas) {
        const int right = x + width - canvas;
        const int cut = cutX(right, width);
        width -= right;
        cw = std::max(0, cw - cut);
    }
    if (y < 0) {
        const int top = -y;
        const int cut = cutY(top, height);
        y = 0;
        height = std::max(0, height - top);
        cy += cut;
        ch = std::max(0, ch - cut);
    }
    if (y + height > canvas) {
        const int bottom = y + height - canvas;
        const int cut = cutY(bottom, height);
        height -= bottom;
        ch = std::max(0, ch - cut);
    }

    // Clipping can leave a sliver, which is widened to 32 and moved back inside the input: cx =
    // 1900 in a 1920 wide input becomes 1888.
    if (cw < minimum) {
        if (cx + minimum - 1 >= w)
            cx = w - minimum;
        cw = minimum;
    }
    if (ch < minimum) {
        if (cy + minimum - 1 >= h)
            cy = h - minimum;
        ch = minimum;
    }
    effectiveCrop = {int16_t(cx), int16_t(cy), uint16_t(cw), uint16_t(ch)};
    effectiveDestination = {int16_t(x), int16_t(y), uint16_t(std::max(width, minimum)),
                            uint16_t(std::max(height, minimum))};
    valid = 1;
}

} // namespace Hardware
