#pragma once
// A take as it stands after hours of recording, which no test can wait for: the engine is told it
// has recorded that many bytes, of a sparse file the test made or of none.
#include "engine/my_media_player.h"

struct LongTake {
  static void CountRecorded(TMyMediaPlayer& player, DWORD bytes) { player.FBytesRecorded = bytes; }
};
