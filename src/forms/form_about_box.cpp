#include "forms/form_about_box.h"

TFormAboutBox* FormAboutBox = nullptr;

TFormAboutBox::TFormAboutBox() {}
