#pragma once
#include <chrono>

// How long the capture streams wait on a device, the same whatever the backend.

// Long enough for a card to come back from a suspend, short enough for its user to be told soon
// that a recording has stopped. Also how long one call into a device may take before the device
// counts as gone.
constexpr std::chrono::milliseconds kGiveUpAfter = std::chrono::seconds(2);
// The longest a pause or a stop waits for sound sampled before it that is still on its way: more
// than the blocks a sound server hands over, less than a user notices.
constexpr std::chrono::milliseconds kLongestInFlightWait{300};
