#include "toolkit/font_configuration.h"

#include <fontconfig/fontconfig.h>

// Qt's own FcInit then finds the configuration made and returns at once. A failure here is
// Qt's to meet and report, as it would without this.
void LoadFontConfiguration() { FcInit(); }
