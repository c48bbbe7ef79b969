#pragma once
// The mixer service: the sound cards' mixers, their lines (a wave-in destination and the inputs
// that feed it), the controls on those lines and the controls' values. The installed driver
// (ALSA's simple mixer for the product, the virtual card for tests) does the work.
//
// Every call names its mixer by id (MIXER_OBJECTF_MIXER): no handle is opened and nothing is kept
// between calls. Records carry their own size in cbStruct; on this 64-bit platform the records
// that hold a pointer are larger than on the 32-bit one (MIXERLINEA 176 instead of 168,
// MIXERLINECONTROLSA 32 instead of 24, MIXERCONTROLDETAILS 32 instead of 24), the others keep
// their sizes.
#include "platform/mm_types.h"

using LONG = int32_t;

constexpr UINT MAXPNAMELEN = 32;
constexpr UINT MIXER_SHORT_NAME_CHARS = 16;
constexpr UINT MIXER_LONG_NAME_CHARS = 64;

constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

constexpr DWORD MIXER_OBJECTF_MIXER = 0x0;
constexpr DWORD MIXER_OBJECTF_TYPEMASK = 0xF0000000;

constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;

constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;

constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_GETCONTROLDETAILSF_LISTTEXT = 0x1;
constexpr DWORD MIXER_GETCONTROLDETAILSF_QUERYMASK = 0xF;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_QUERYMASK = 0xF;

constexpr DWORD MIXERLINE_LINEF_ACTIVE = 0x1;
constexpr DWORD MIXERLINE_LINEF_SOURCE = 0x80000000;

constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;

constexpr DWORD MIXERLINE_TARGETTYPE_WAVEIN = 2;

constexpr DWORD MIXERCONTROL_CT_CLASS_MASK = 0xF0000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_LIST = 0x70000000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SINGLESELECT = 0x70010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT = 0x71010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MIXER = 0x71010001;
// A list control of the single-select subclass has exactly one item on; a multiple-select one any.
constexpr DWORD MIXERCONTROL_CT_SUBCLASS_MASK = 0x0F000000;
constexpr DWORD MIXERCONTROL_CT_SC_LIST_MULTIPLE = 0x01000000;

constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x1;
constexpr DWORD MIXERCONTROL_CONTROLF_MULTIPLE = 0x2;

struct MIXERCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD fdwSupport;
  DWORD cDestinations;
};
static_assert(sizeof(MIXERCAPSA) == 48);

struct MIXERLINEA {
  DWORD cbStruct;
  DWORD dwDestination;
  DWORD dwSource;
  DWORD dwLineID;
  DWORD fdwLine;
  DWORD_PTR dwUser;
  DWORD dwComponentType;
  DWORD cChannels;
  DWORD cConnections;
  DWORD cControls;
  char szShortName[MIXER_SHORT_NAME_CHARS];
  char szName[MIXER_LONG_NAME_CHARS];
  struct {
    DWORD dwType;
    DWORD dwDeviceID;
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[MAXPNAMELEN];
  } Target;
};
static_assert(sizeof(MIXERLINEA) == 176);

struct MIXERCONTROLA {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD dwControlType;
  DWORD fdwControl;
  DWORD cMultipleItems;
  char szShortName[MIXER_SHORT_NAME_CHARS];
  char szName[MIXER_LONG_NAME_CHARS];
  union {
    struct {
      LONG lMinimum;
      LONG lMaximum;
    };
    struct {
      DWORD dwMinimum;
      DWORD dwMaximum;
    };
    DWORD dwReserved[6];
  } Bounds;
  union {
    DWORD cSteps;
    DWORD cbCustomData;
    DWORD dwReserved[6];
  } Metrics;
};
static_assert(sizeof(MIXERCONTROLA) == 148);

struct MIXERLINECONTROLSA {
  DWORD cbStruct;
  DWORD dwLineID;
  union {
    DWORD dwControlID;
    DWORD dwControlType;
  };
  DWORD cControls;
  DWORD cbmxctrl;
  MIXERCONTROLA* pamxctrl;
};
static_assert(sizeof(MIXERLINECONTROLSA) == 32);

struct MIXERCONTROLDETAILS {
  DWORD cbStruct;
  DWORD dwControlID;
  DWORD cChannels;
  DWORD cMultipleItems;
  DWORD cbDetails;
  void* paDetails;
};
static_assert(sizeof(MIXERCONTROLDETAILS) == 32);

struct MIXERCONTROLDETAILS_LISTTEXTA {
  DWORD dwParam1;
  DWORD dwParam2;
  char szName[MIXER_LONG_NAME_CHARS];
};
static_assert(sizeof(MIXERCONTROLDETAILS_LISTTEXTA) == 72);

struct MIXERCONTROLDETAILS_BOOLEAN {
  LONG fValue;
};
static_assert(sizeof(MIXERCONTROLDETAILS_BOOLEAN) == 4);

struct MIXERCONTROLDETAILS_UNSIGNED {
  DWORD dwValue;
};
static_assert(sizeof(MIXERCONTROLDETAILS_UNSIGNED) == 4);

// The mixer object of every call below is a mixer id: the flags carry MIXER_OBJECTF_MIXER.
UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsA(UINT mixerId, MIXERCAPSA* caps, UINT size);
MMRESULT mixerGetLineInfoA(UINT mixerId, MIXERLINEA* line, DWORD flags);
MMRESULT mixerGetLineControlsA(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags);
MMRESULT mixerGetControlDetailsA(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags);

class MixerDriver {
 public:
  virtual ~MixerDriver() = default;
  virtual UINT GetNumDevs() = 0;
  virtual MMRESULT GetDevCaps(UINT mixerId, MIXERCAPSA* caps, UINT size) = 0;
  virtual MMRESULT GetLineInfo(UINT mixerId, MIXERLINEA* line, DWORD flags) = 0;
  virtual MMRESULT GetLineControls(UINT mixerId, MIXERLINECONTROLSA* controls, DWORD flags) = 0;
  virtual MMRESULT GetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) = 0;
  virtual MMRESULT SetControlDetails(UINT mixerId, MIXERCONTROLDETAILS* details, DWORD flags) = 0;
};

// The driver behind the functions above; not owned. With none installed there is no mixer and
// every call but mixerGetNumDevs fails with MMSYSERR_NODRIVER.
void InstallMixerDriver(MixerDriver* driver);
