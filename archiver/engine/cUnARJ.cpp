/*
 * Gives every object the ARJ traits (five method characters, output dropped on errors) and the one
 * State from sharedState, which is created on first use.
 */
#include "archiver/engine/cUnARJ.h"

namespace {
cArchiverDriver::State& sharedState()
{
    static cArchiverDriver::State state;
    return state;
}
} // namespace

cUnARJ::cUnARJ()
    : cArchiverDriver({QStringLiteral("ARJ"), QStringLiteral("unarj32j"), "Unarj", 81, 324, true, 5, false},
        &sharedState())
{
}
