#include "forms/form_mp3_option.h"

TFormMP3Option* FormMP3Option = nullptr;

TFormMP3Option::TFormMP3Option() {}
