// The library's load and unload handling (declared for the platform's entry
// point in platform/library_entry.h), and the step of it that tests check
// on its own.
#pragma once

#include "platform/library_entry.h"

namespace ruvoreviv {

// Cuts path at its last separator ('\\' or '/'), looking from the last
// character back to the second; without one the text stays whole.
void stripFileName(char* path);

}  // namespace ruvoreviv
