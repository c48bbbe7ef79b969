#pragma once
#include "platform/mm_types.h"

// Copies a file byte for byte. An existing target is replaced (unless failIfExists) only once
// the whole copy has been written, so a failed copy leaves it as it was. Copying a file onto
// itself changes nothing and succeeds. True on success.
BOOL CopyFileA(const char* existingFileName, const char* newFileName, BOOL failIfExists);
