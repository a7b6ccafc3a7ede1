#include "config/settings.h"

namespace ruvoreviv {

Settings& settings() {
  static Settings record;
  return record;
}

// Interim: reports that no configuration is available until the reader
// lands.
bool loadSettings(Platform&, const char*, Settings&) { return false; }

}  // namespace ruvoreviv
