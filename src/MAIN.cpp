// MAIN: start-up, the frame loop and shutdown.
#include "src/MAIN.h"

#include <cstring>

#include "platform/services.h"
#include "src/GFX.h"
#include "src/MOUSE.h"

namespace {
constexpr int16_t kMode13h = 0x13;
constexpr int16_t kModeText = 3;
constexpr int8_t kEsc = 27;
constexpr int8_t kLowerD = 100;
constexpr int8_t kUpperD = 68;
constexpr uint16_t kLeftButton = 1;
using game::kLaunchableSlots;
using game::kShotSlots;
constexpr uint32_t kFrameDelayMs = 10;
constexpr uint8_t kTransparent = 255;

const char* const kBanner = "     Use the Mouse, Razo!";
const char* const kCredits[] = {
    "Brombel by Razo Starpilot\n",
    " razo.starpilot@example.org\n",
    " http://www.example.org/brombel/\n",
};

game::Scene* g_scene_in_play = nullptr;

// The scene is in play from the first frame on, until main() is left, however it is
// left (a run cut short unwinds through it).
class InPlay {
 public:
  explicit InPlay(game::Scene& scene) { g_scene_in_play = &scene; }
  ~InPlay() { g_scene_in_play = nullptr; }
  InPlay(const InPlay&) = delete;
  InPlay& operator=(const InPlay&) = delete;
};
}  // namespace

game::Scene* game::scene_in_play() { return g_scene_in_play; }

// A key if one is waiting, else 0 at once; extended keys come as 0 and then the scan code.
int8_t inkey() {
  if (pc::dos_key_waiting()) return static_cast<int8_t>(pc::dos_read_key());
  return 0;
}

void game::main() {
  Scene scene;
  ship& Ship = scene.Ship;
  stars& Stars = scene.Stars;
  shot(&Shots)[kShotSlots] = scene.Shots;
  MyFirstEnemy& sork = scene.sork;
  int16_t(&freeshots)[kLaunchableSlots] = scene.freeshots;
  int16_t& b1flag = scene.b1flag;
  uint8_t logo[32 * 11];
  uint16_t buttons;
  int16_t mickeyX, mickeyY;
  int8_t ch;
  int16_t q;

  // Without a logo file the corner shows the banner's blanks, not stack garbage.
  std::memset(logo, kTransparent, sizeof logo);
  LoadBmp(logo, "rawfiler\\brombel.raw", sizeof logo);
  randomize();
  screen(kMode13h);
  pc::dos_write(kBanner);
  PutBmp(0, 0, logo, 32, 11);
  Stars.changepal(1, 1, 1);
  Ship.plot();
  sork.plot();

  const InPlay in_play(scene);
  do {
    ch = inkey();
    if (ch == kLowerD || ch == kUpperD) Stars.drugtoggle();
    mousem(&mickeyX, &mickeyY);
    buttons = bstatus();

    // One shot a press: the latch holds until a frame sees the button up.
    if ((buttons & kLeftButton) && b1flag == 0) {
      for (q = 0; q < kLaunchableSlots && freeshots[q] == 0; q++) {
      }
      if (q < kLaunchableSlots) {
        Shots[q].newvalue(Ship.posX() - 1.0, Ship.posY() + 1.0, Ship.posZ() + 6.0, 0);
        freeshots[q] = 0;
      }
      b1flag = 1;
    } else if (!(buttons & kLeftButton)) {
      b1flag = 0;
    }

    if (mickeyX != 0) Ship.movex(mickeyX * 0.01);
    if (mickeyY != 0) Ship.movey(mickeyY * 0.01);
    sork.plot();
    Stars.plot();
    for (q = 0; q < kShotSlots; q++) {
      Shots[q].plot();
      if (q < kLaunchableSlots && Shots[q].end() != 0 && freeshots[q] == 0) freeshots[q] = 1;
    }
    pc::delay(kFrameDelayMs);
  } while (ch != kEsc);

  screen(kModeText);
  for (const char* line : kCredits) pc::dos_write(line);
}
