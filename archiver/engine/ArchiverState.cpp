/*
 * Holds one ArchiverState for the program, created on first use.
 */
#include "archiver/engine/ArchiverState.h"

ArchiverState& TheArchiverState()
{
    static ArchiverState state;
    return state;
}
