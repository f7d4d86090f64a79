/*
 * Turns signals into ends that the run collects when it next asks. The handler only stores the
 * signal's number and posts a semaphore; take_signal() consumes the number and keeps a copy for
 * the exit status and the messages. A thread that waits on the semaphore leaves the number alone.
 */
#include "hosts/core/run/signals.h"

#include <semaphore.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

struct EndingSignal {
  int number;
  const char* name;
  const char* why;  // what it means to the player, or null
};

// Every signal whose default action ends the process and that can be caught (SIGKILL
// and SIGSTOP cannot; SIGXFSZ is ignored instead).
constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, "SIGHUP", "the terminal hung up"},
    {SIGINT, "SIGINT", "a break"},
    {SIGQUIT, "SIGQUIT", nullptr},
    {SIGPIPE, "SIGPIPE", "the program reading the output has gone"},
    {SIGALRM, "SIGALRM", nullptr},
    {SIGTERM, "SIGTERM", nullptr},
    {SIGUSR1, "SIGUSR1", nullptr},
    {SIGUSR2, "SIGUSR2", nullptr},
};

// 0 means none has come. A second signal before take_signal() replaces the first.
volatile std::sig_atomic_t g_signal = 0;
int g_ending_signal = 0;

// Posted at each ending signal, for wait_for_ending_signal(): sem_post may be called
// from a signal handler.
struct Arrivals {
  Arrivals() { sem_init(&semaphore, 0, 0); }
  sem_t semaphore;
};
Arrivals g_arrivals;

extern "C" void note_signal(int signal_number) {
  // The handler may interrupt code that is about to look at errno, and sem_post can change it.
  const int saved_errno = errno;
  g_signal = signal_number;
  sem_post(&g_arrivals.semaphore);
  errno = saved_errno;
}

}  // namespace

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const EndingSignal& ending : kEndingSignals) sigaction(ending.number, &action, nullptr);
  ignore_file_size_signal();
}

void wait_for_ending_signal() {
  // EINTR means a handler ran during the wait, so it starts again. Posts are counted: one made
  // before this call ends the wait at once.
  while (sem_wait(&g_arrivals.semaphore) != 0 && errno == EINTR) {
  }
}

void wake_signal_waiter() { sem_post(&g_arrivals.semaphore); }

std::optional<pc::EndReason> take_signal() {
  int signal_number = g_signal;
  if (signal_number == 0) return std::nullopt;
  g_signal = 0;
  // Outlives the cleared g_signal, since ending_signal() is asked after the end was taken.
  g_ending_signal = signal_number;
  if (signal_number == SIGINT) return pc::EndReason::kBreak;
  if (signal_number == SIGTERM) return pc::EndReason::kTerminated;
  return pc::EndReason::kSignal;
}

int ending_signal() { return g_ending_signal; }

const char* signal_name(int signal_number) {
  for (const EndingSignal& ending : kEndingSignals) {
    if (ending.number == signal_number) return ending.name;
  }
  return "a signal";
}

std::string signal_end_message(int signal_number) {
  for (const EndingSignal& ending : kEndingSignals) {
    // SIGQUIT has no `why` and gives "ended by SIGQUIT"; a number outside the table, say 40, gives
    // "ended by signal 40".
    if (ending.number != signal_number) continue;
    std::string message = std::string("ended by ") + ending.name;
    return ending.why != nullptr ? message + " (" + ending.why + ")" : message;
  }
  return "ended by signal " + std::to_string(signal_number);
}

}  // namespace host
