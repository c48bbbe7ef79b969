/*
 * Numbers the idle, playing, recording and two paused transport states as byte-sized values.
 */
#pragma once
#include <cstdint>

enum TransportState : uint8_t {
  tsIdle = 0,
  tsPlaying = 1,
  tsRecording = 2,
  tsPlayPaused = 3,
  tsRecordPaused = 4,
};
