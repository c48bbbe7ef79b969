#pragma once
#include <array>
#include <string>

// The encoder switches for bit rate, channel mode and speed/quality, as one option text.
std::string BuildLameOptions(int bitRate, int mode, int optimization);

inline constexpr std::array<int, 14> kMp3BitRates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<const char*, 3> kMp3ModeNames{"Stereo", "Joint stereo", "Mono"};
inline constexpr std::array<const char*, 3> kMp3OptimizationNames{"None", "Speed", "Quality"};
