#include "app/mMain.h"
#include "platform/core/OffThread.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int status = mMain::Main(argc, argv);
    // A thread may still wait on a share that does not answer: it is not waited for, and the
    // program's static objects it may still use are left standing rather than torn down under it.
    if (platform::OffThreadRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
