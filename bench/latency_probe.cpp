// Times a motion of the mouse to the first changed pixel of the picture, in two windows
// at once: the game's, where the motion moves the ship, and the control's
// (brombel_sdl_control --dot), where it moves a dot. Both are red, the ship's red;
// nothing else in either picture turns red or stops being red.
//
//   brombel_latency_probe GAME_WINDOW CONTROL_WINDOW TRIALS
//
// Each trial takes both windows' red pixels as they stand, sends one relative motion
// through XTest (60 counts, to and fro), and waits, on the windows' damage reports
// (XDAMAGE: the server says when a present has drawn into a window), for the first
// report after which a window's red pixels differ. Between trials it sleeps 20 to
// 60 ms, never in step with the frames. Prints one JSON object: the latencies in ms
// of each window ("game", "control"), a trial's missing where a window did not change
// within 500 ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMotionCounts = 60;
constexpr double kGiveUpMs = 500.0;
constexpr uint32_t kShipRed = 0xAA0000;  // DAC entry 4 of the VGA's default palette, 42/63
constexpr int kMargin = 48;              // window pixels round the red where it may move

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One watched window: the part of it where red is, read through shared memory.
struct Watched {
  Window window = 0;
  Damage damage = 0;
  int x = 0, y = 0, w = 0, h = 0;  // the part read
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  std::vector<uint8_t> red;  // the red pixels as the trial began
  bool damaged = false;
};

bool is_red(const XImage* image, int x, int y) {
  return (XGetPixel(const_cast<XImage*>(image), x, y) & 0xFFFFFF) == kShipRed;
}

bool attach(Display* display, Watched* watched, int x, int y, int w, int h) {
  watched->x = x, watched->y = y, watched->w = w, watched->h = h;
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, watched->window, &attributes);
  watched->image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                   &watched->shm, w, h);
  if (watched->image == nullptr) return false;
  watched->shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(watched->image->bytes_per_line) * h,
                              IPC_CREAT | 0600);
  if (watched->shm.shmid < 0) return false;
  watched->shm.shmaddr = watched->image->data =
      static_cast<char*>(shmat(watched->shm.shmid, nullptr, 0));
  watched->shm.readOnly = False;
  XShmAttach(display, &watched->shm);
  XSync(display, False);
  shmctl(watched->shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  return true;
}

bool read_red(Display* display, Watched* watched, std::vector<uint8_t>* red) {
  if (!XShmGetImage(display, watched->window, watched->image, watched->x, watched->y, AllPlanes)) {
    return false;
  }
  red->resize(static_cast<size_t>(watched->w) * watched->h);
  for (int y = 0; y < watched->h; ++y) {
    for (int x = 0; x < watched->w; ++x) (*red)[y * watched->w + x] = is_red(watched->image, x, y);
  }
  return true;
}

// Where the red is in the window, below its top sixth (the banner and the logo), with
// room round it to move: false when there is none.
bool find_red(Display* display, Watched* watched) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, watched->window, &attributes);
  XImage* whole = XGetImage(display, watched->window, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (whole == nullptr) return false;
  int left = attributes.width, right = -1, top = attributes.height, bottom = -1;
  for (int y = attributes.height / 6; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      if (!is_red(whole, x, y)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  XDestroyImage(whole);
  if (right < 0) return false;
  left = std::max(0, left - kMargin), top = std::max(0, top - kMargin);
  right = std::min(attributes.width - 1, right + kMargin);
  bottom = std::min(attributes.height - 1, bottom + kMargin);
  return attach(display, watched, left, top, right - left + 1, bottom - top + 1);
}

std::string list(const std::vector<double>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", values[i]);
    out += (i ? ", " : "") + std::string(values[i] < 0 ? "null" : number);
  }
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s GAME_WINDOW CONTROL_WINDOW TRIALS\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "brombel_latency_probe: no display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, test_events = 0, test_errors = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base) ||
      !XTestQueryExtension(display, &test_events, &test_errors, &major, &minor) ||
      !XShmQueryExtension(display)) {
    std::fprintf(stderr, "brombel_latency_probe: the X server lacks DAMAGE, XTEST or MIT-SHM\n");
    return 1;
  }
  Watched windows[2];
  const char* names[2] = {"game", "control"};
  for (int i = 0; i < 2; ++i) {
    windows[i].window = static_cast<Window>(std::strtoul(argv[1 + i], nullptr, 0));
    if (!find_red(display, &windows[i])) {
      std::fprintf(stderr, "brombel_latency_probe: no red in the %s's window\n", names[i]);
      return 1;
    }
    windows[i].damage = XDamageCreate(display, windows[i].window, XDamageReportRawRectangles);
  }
  // The game takes the mouse when it sees the focus come, at a frame of its own: motion
  // before then moves nothing. Until both windows have answered one motion, the trials
  // do not count (a few seconds at most).
  const int trials = std::atoi(argv[3]);
  int warm_up = 0;
  unsigned motions = 0;
  std::vector<double> latency[2];
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_ms(20, 60);
  std::vector<uint8_t> red;
  for (int trial = -1; trial < trials; ++trial) {
    for (Watched& w : windows) read_red(display, &w, &w.red);
    double sent = now_ms();
    // To and fro, so that the ship never rests on the edge of its box.
    const int counts = motions++ % 2 ? -kMotionCounts : kMotionCounts;
    XTestFakeRelativeMotionEvent(display, counts, 0, CurrentTime);
    XFlush(display);
    double changed[2] = {-1, -1};
    while ((changed[0] < 0 || changed[1] < 0) && now_ms() - sent < kGiveUpMs) {
      if (XPending(display) == 0) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(kGiveUpMs - (now_ms() - sent)) + 1);
        continue;
      }
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != event_base + XDamageNotify) continue;
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        for (Watched& w : windows) w.damaged |= notify.drawable == w.window;
      }
      double at = now_ms();
      for (int i = 0; i < 2; ++i) {
        if (!windows[i].damaged || changed[i] >= 0) continue;
        windows[i].damaged = false;
        if (read_red(display, &windows[i], &red) && red != windows[i].red) changed[i] = at - sent;
      }
    }
    if (trial < 0 && (changed[0] < 0 || changed[1] < 0)) {
      if (++warm_up == 50) {
        std::fprintf(stderr, "brombel_latency_probe: a motion moves nothing in the %s's window\n",
                     names[changed[0] < 0 ? 0 : 1]);
        return 1;
      }
      --trial;  // again
    } else if (trial >= 0) {
      for (int i = 0; i < 2; ++i) latency[i].push_back(changed[i]);
    }
    timespec pause{0, pause_ms(random) * 1'000'000L};
    nanosleep(&pause, nullptr);
    // What the pause drew is not this trial's.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    for (Watched& w : windows) w.damaged = false;
  }
  std::printf("{\"game\": %s, \"control\": %s}\n", list(latency[0]).c_str(),
              list(latency[1]).c_str());
  XCloseDisplay(display);
  return 0;
}
