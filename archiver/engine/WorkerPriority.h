#pragma once

// The archiver's workers yield to the window's thread: on a busy machine a listing or an extraction
// must not take the window's turn.
void LowerWorkerPriority();
