// Placeholder until the loader lands; replaced by the real files.
#include "load/BLoad.h"
int32_t BLoad(const char*, uint8_t**) { return 0; }
