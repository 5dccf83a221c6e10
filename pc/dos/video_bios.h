// Video BIOS services (int 10h) that the console uses.
#pragma once

#include <stdint.h>

namespace VideoBios {
constexpr uint8_t SetMode = 0x00;
constexpr uint8_t SetCursor = 0x02;
constexpr uint8_t GetCursor = 0x03;
constexpr uint8_t ScrollUp = 0x06;
constexpr uint8_t ReadCell = 0x08;
constexpr uint8_t WriteCell = 0x09;
constexpr uint8_t GetMode = 0x0F;
}  // namespace VideoBios

constexpr uint8_t kVideoPage = 0;
constexpr uint8_t kMonochromeMode = 0x07;
constexpr uint16_t kColourVideoSegment = 0xB800;
constexpr uint16_t kMonochromeVideoSegment = 0xB000;
