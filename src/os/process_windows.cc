/*
 * Both process settings are empty on Windows, where nothing needs doing.
 */
#include "os/process.h"

namespace kelmor {

void openStandardDescriptors() {}

void ignoreWriteSignals() {}

}  // namespace kelmor
