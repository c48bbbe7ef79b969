#pragma once
#include "toolkit/form.h"

// The MP3 Option dialog: bit rate, channel mode and speed/quality, with a preview of the options.
class TFormMP3Option : public TModalForm {
 public:
  TFormMP3Option();
};

extern TFormMP3Option* FormMP3Option;
