#pragma once
// ALSA's simple mixer on one control device, in the mixer service's model: one wave-in destination
// with one source selector whose items are the device's capture inputs (the items of an enumerated
// capture-source element, or else the elements with a capture switch or a capture volume). Source
// line k is input k, with the capture volume of its element as the fader. The mixer is read afresh
// for every call.
#include <string>
#include <vector>

#include "platform/mixer_model.h"

MMRESULT DescribeAlsaMixer(const std::string& control, MixerModel& model);
MMRESULT ApplyAlsaMixer(const std::string& control, DWORD controlId, const std::vector<LONG>& values);
