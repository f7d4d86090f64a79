// The control the game's frame is counted against: the star field's arithmetic as a
// plain loop, written for speed with nothing of the game around it. The 500 stars in a
// plain array, the screen a plain 64 KiB buffer, the generator's state in a local, and
// each star projected once a frame: the offset of the pixel it was drawn on is kept
// for the next frame's erase, since nothing moves a star between frames here.
//
//   brombel_star_reference FRAMES          run FRAMES frames of it, jitter on
//   brombel_star_reference --check FRAMES  run them beside the game's stars::plot()
//                                          from the same start and compare the screen
//                                          and every star after each frame
//
// bench/run.sh counts its instructions with cachegrind as it counts the game's; the
// check keeps it honest: it draws exactly what the game draws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/machine.h"
#include "platform/services.h"
#include "src/MAIN.h"

namespace {

constexpr int kStars = 500;

struct Star {
  int16_t x, y, z;
  uint16_t at;  // where it was drawn: its offset in the screen
};

struct Field {
  Star star[kStars];
  uint8_t screen[65536];
  uint32_t seed;
};

inline int next_random(uint32_t& seed, int n) {
  seed = seed * 22695477u + 1u;
  return static_cast<int32_t>((seed >> 16) & 0x7FFF) * n / 32768;
}

inline uint16_t offset_of(float x2D, float y2D) {
  int16_t x = static_cast<int16_t>(static_cast<int32_t>(x2D));
  int16_t y = static_cast<int16_t>(static_cast<int32_t>(y2D));
  return static_cast<uint16_t>((y << 8) + (y << 6) + x);
}

// The stars' projection as the game works it out: doubles, each result rounded to float.
inline uint16_t project(float x3D, float y3D, float z3D, float* x2D, float* y2D) {
  if (z3D == -256.0) z3D = z3D - 1.0;
  *x2D = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
  *y2D = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);
  return offset_of(*x2D, *y2D);
}

// The game's start: the positions from the generator as it is at switch-on, then the
// generator seeded as randomize() seeds it at time 0.
void start(Field* f) {
  uint32_t seed = 1;
  for (Star& s : f->star) {
    s.x = static_cast<int16_t>(next_random(seed, 640) - 320);
    s.y = static_cast<int16_t>(next_random(seed, 400) - 200);
    s.z = static_cast<int16_t>(next_random(seed, 512) - 256);
    float x2D, y2D;
    s.at = project(s.x, s.y, s.z, &x2D, &y2D);
  }
  std::memset(f->screen, 0, sizeof f->screen);
  f->seed = 0;
}

// One frame: the same erase, jitter, step, draw and respawn as stars::plot().
__attribute__((noinline)) void frame(Field* f) {
  uint8_t* screen = f->screen;
  uint32_t seed = f->seed;
  for (Star* s = f->star; s != f->star + kStars; ++s) {
    if (static_cast<int8_t>(screen[s->at]) < 0) screen[s->at] = 0;
    int16_t x = static_cast<int16_t>(s->x + next_random(seed, 3) - 1);
    int16_t y = static_cast<int16_t>(s->y + next_random(seed, 3) - 1);
    int16_t z = static_cast<int16_t>(s->z - 3);
    float z3D = z;
    if (z3D == -256.0) z3D = z3D - 1.0;
    float x2D, y2D;
    uint16_t at = project(x, y, z3D, &x2D, &y2D);
    int8_t color = static_cast<int8_t>(-static_cast<int32_t>((z3D + 256.0) / 4.0));
    if (x2D >= 0.0 && x2D <= 319.0 && y2D >= 16.0 && y2D <= 199.0 && screen[at] == 0) {
      screen[at] = static_cast<uint8_t>(color);
    }
    s->at = at;
    if (z3D < -255.0) {
      if (static_cast<int8_t>(screen[at]) < 0) screen[at] = 0;
      x = static_cast<int16_t>(next_random(seed, 640) - 320);
      y = static_cast<int16_t>(next_random(seed, 400) - 200);
      z = 255;
      float x2D_new, y2D_new;
      s->at = project(x, y, z, &x2D_new, &y2D_new);
    }
    s->x = x, s->y = y, s->z = z;
  }
  f->seed = seed;
}

// The game's star field on the virtual PC, from the same start, jitter on: false at
// the first frame whose screen or stars differ.
bool check(Field* f, long frames) {
  pc::reset_machine();
  auto field = std::make_unique<stars>();
  pc::srand(0);
  field->drugtoggle();
  for (long n = 0; n < frames; ++n) {
    field->plot();
    frame(f);
    if (std::memcmp(f->screen, pc::machine().vga_memory.data(), sizeof f->screen) != 0) {
      std::fprintf(stderr, "brombel_star_reference: frame %ld: the screens differ\n", n);
      return false;
    }
    for (int i = 0; i < kStars; ++i) {
      const Star& s = f->star[i];
      if (s.x != field->star[i].x || s.y != field->star[i].y || s.z != field->star[i].z) {
        std::fprintf(stderr, "brombel_star_reference: frame %ld: star %d differs\n", n, i);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool checking = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !checking) {
    std::fprintf(stderr, "usage: %s [--check] FRAMES\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  long frames = std::strtol(argv[argc - 1], &end, 10);
  if (*argv[argc - 1] == '\0' || *end != '\0' || frames < 0) {
    std::fprintf(stderr, "%s: not a frame count: %s\n", argv[0], argv[argc - 1]);
    return 2;
  }
  static Field field;
  start(&field);
  if (checking) {
    if (!check(&field, frames)) return 1;
    std::printf("brombel_star_reference: %ld frames, the same pixels and stars as the game\n",
                frames);
    return 0;
  }
  for (long n = 0; n < frames; ++n) frame(&field);
  // What it drew, so that none of it is optimised away.
  uint32_t sum = 0;
  for (uint8_t b : field.screen) sum = sum * 31 + b;
  std::printf("%08x\n", sum);
  return 0;
}
