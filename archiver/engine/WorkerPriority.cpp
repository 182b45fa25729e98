#include "archiver/engine/WorkerPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void LowerWorkerPriority()
{
    // On Linux a thread has a niceness of its own; failing leaves it as it was.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}
