#pragma once
// Signals the run listens for. Every signal that would end the process and can be
// caught becomes an end at the next key test instead, the orderly way: the recording
// keeps every frame played, a GIF gets its end, a message says what happened and the
// exit status is 128 + the signal's number, as a shell gives it.

#include <optional>
#include <string>

#include "platform/host.h"

namespace host {

// First thing in main, before anything is written: a file-size limit (SIGXFSZ) then
// shows as a failed write, which the program reports, never as a kill.
void ignore_file_size_signal();

// From here on SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1 and SIGUSR2
// only ask for the end: SIGINT a break, as Ctrl+C at the console; SIGTERM
// pc::EndReason::kTerminated; the others pc::EndReason::kSignal. Interrupted system calls
// restart (SA_RESTART): a write blocked on a slow pipe goes on where it was.
void install_signal_handlers();

// For a thread that must hear of an ending signal while the main thread may be unable
// to act on it (waiting inside a display's library): blocks until one comes, or until
// wake_signal_waiter(). The signal stays for take_signal().
void wait_for_ending_signal();
void wake_signal_waiter();

// The end a signal asked for since the last call, if any.
std::optional<pc::EndReason> take_signal();

// The signal behind the last end take_signal() gave, or 0.
int ending_signal();

// "SIGHUP", or "a signal" for one not listed above.
const char* signal_name(int signal_number);

// What a run that a signal ended says: "ended by SIGHUP (the terminal hung up)".
std::string signal_end_message(int signal_number);

}  // namespace host
