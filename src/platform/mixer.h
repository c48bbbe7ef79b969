#pragma once
// The mixer service: the sound cards' mixers, their recording inputs and input volumes. The
// installed driver (ALSA's simple mixer for the product, the virtual card for tests) does the work.
#include "platform/mm_types.h"

constexpr UINT MAXPNAMELEN = 32;

struct MIXERCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
};
static_assert(sizeof(MIXERCAPSA) == 48);

UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsA(UINT mixerId, MIXERCAPSA* caps, UINT size);

class MixerDriver {
 public:
  virtual ~MixerDriver() = default;
  virtual UINT GetNumDevs() = 0;
  virtual MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) = 0;
};

// The driver behind the functions above; not owned. With none installed there is no mixer.
void InstallMixerDriver(MixerDriver* driver);
