/*
 * Keeps descriptors 0 to 2 occupied and sends text through a stdio stream whose write callback
 * stores the first errno in g_output_error. That value outlives the failing call, so
 * standard_output_written can report it after its final flushes.
 */
#include "hosts/core/files/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/core/files/write_all.h"

namespace host {

namespace {

int g_output_error = 0;  // the errno of the first write to standard output that failed

extern "C" ssize_t write_standard_output(void*, const char* data, size_t size) {
  if (write_all(STDOUT_FILENO, data, size)) return static_cast<ssize_t>(size);
  if (g_output_error == 0) g_output_error = errno;
  return -1;
}

}  // namespace

void open_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: this one, the lower ones being open by now.
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

FILE* checked_standard_output() {
  static FILE* stream = [] {
    cookie_io_functions_t functions{};
    functions.write = write_standard_output;
    return ::fopencookie(nullptr, "w", functions);
  }();
  // Without the custom stream the text goes to stdout, which standard_output_written checks as
  // well.
  return stream != nullptr ? stream : stdout;
}

bool standard_output_written(std::string* error) {
  // Buffered text may reach the callback only now; an errno it stored is kept over the one seen
  // here.
  if (std::fflush(checked_standard_output()) != 0 && g_output_error == 0) g_output_error = errno;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // The error flag may stem from an earlier write, so errno can be 0 here; EIO then still marks
    // the failure.
    if (g_output_error == 0) g_output_error = errno != 0 ? errno : EIO;
  }
  if (g_output_error == 0) return true;
  *error = std::string("cannot write to standard output: ") + std::strerror(g_output_error);
  return false;
}

}  // namespace host
