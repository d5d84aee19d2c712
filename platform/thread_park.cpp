#include "platform/thread_park.h"

#include <unistd.h>

// pause() takes no lock and allocates nothing, so any thread may park here, one that met a lost
// X connection in an error handler too; a signal that wakes it only parks it again.
void park_thread_for_good() {
  for (;;) ::pause();
}
