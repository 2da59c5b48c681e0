#pragma once
// Conversions between red-green-blue and hue-saturation-value (the hexcone model), in floating
// point and in fixed point.
//
// Hue is a fraction of a full turn: 0 red, 1/6 yellow, 2/6 green, 3/6 cyan, 4/6 blue, 5/6 magenta.
// Pure red converts to hue 1 (a full turn), not 0; every conversion back accepts both.
// Saturation = (max - min) / max, value = max of the three channels.
//
// Fixed-point members: "16" means 1.0 = 65536, "20" means 1.0 = 1048576; "8" means 8-bit channels
// 0 to 255. Inputs above 1.0 (or 255) are taken as 1.0 (or 255). Pure functions; any thread.

#include <cstdint>

constexpr uint32_t HsvOne16 = 65536;
constexpr uint32_t HsvOne20 = 1048576;

// Channels above 1 are taken as 1; there is no lower clamp.
void rgbToHsv(float red, float green, float blue, float &hue, float &saturation, float &value);
// Any hue: only its fractional part counts (1.25 is 0.25).
void hsvToRgb(float hue, float saturation, float value, float &red, float &green, float &blue);
// The same conversions under the names the colour picker uses, with intensity for value (the
// largest of the three channels).
inline void rgbToHsi(float red, float green, float blue, float &hue, float &saturation, float &intensity)
{
    rgbToHsv(red, green, blue, hue, saturation, intensity);
}
inline void hsiToRgb(float hue, float saturation, float intensity, float &red, float &green, float &blue)
{
    hsvToRgb(hue, saturation, intensity, red, green, blue);
}
// hsvToRgb with value 1.
void hueSaturationToRgb(float hue, float saturation, float &red, float &green, float &blue);
float minOf2(float a, float b);
float minOf3(float a, float b, float c);

// 8-bit channels to hue, saturation and value with 1.0 = 65536, rounded.
void rgb8ToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value);
// 8-bit channels (scaled to x * 1048576 / 255) to hue, saturation and value with 1.0 = 1048576.
void rgb8ToHsv20(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value);
// Channels with 1.0 = 65536 to hue, saturation and value with 1.0 = 65536, truncating.
void rgb16ToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value);
// Hue (its low 16 bits), saturation and value with 1.0 = 65536 to 8-bit channels.
void hsv16ToRgb8(uint32_t hue, uint32_t saturation, uint32_t value, uint32_t &red, uint32_t &green, uint32_t &blue);
// Hue (its low 16 bits), saturation and value with 1.0 = 65536 to channels with 1.0 = 65536.
void hsv16ToRgb16(uint32_t hue, uint32_t saturation, uint32_t value, uint32_t &red, uint32_t &green, uint32_t &blue);
