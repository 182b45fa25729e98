#pragma once

#include <QString>

// The computer's network status as the rest of the program sees it: whether it is online, how it
// is connected, and whether the dial-up service (NetworkManager here) is there. The flags are those
// of the last ReadNetworkStatus, all false before the first; user-interface thread only.
namespace mDialUpNet {

bool Online();
bool Lan();
bool Modem();
bool RasInstalled();
bool ModemBusy();

// What is said when the connection service is missing: on Linux that is NetworkManager.
QString NotRunningText();
// Reads the status, sets the flags and gives the seven-line status text.
QString ReadNetworkStatus();
// True leaves this program's offline mode; false enters it (the computer then counts as offline).
void SetConnectedState(bool connected);

} // namespace mDialUpNet
