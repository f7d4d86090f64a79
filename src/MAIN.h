#pragma once
// MAIN: the game. The frame loop, the keyboard poll and the four kinds of object
// that draw the scene: the ship, the star field, the shots and the enemy.

#include <cstdint>

#include "platform/services.h"

// World: x right, y down, z away from the viewer, whose eye sits at z = -256;
// the plane z = 0 is drawn one pixel to the unit.
// Colours: 0 black (everyone's eraser), 1 enemy, 4 ship, 14 shot, 128..255 stars.

int8_t inkey();

// 0 .. n - 1, as the compiler's library built it on rand(): a 15-bit value scaled by a
// 32-bit product and a division. Inline: the stars ask for a thousand a frame.
inline int random(int16_t n) { return static_cast<int32_t>(pc::rand()) * n / 32768; }
// The same, from the generator held by a loop that asks for many (the stars).
inline int random(int16_t n, pc::HeldRand& generator) {
  return static_cast<int32_t>(generator.rand()) * n / 32768;
}
void randomize();  // seeds the generator from the clock

class ship {
 public:
  struct {
    float x, y, z;
  } points[25];
  float currentX;
  float currentY;
  float currentZ;
  float x2D[25];
  float y2D[25];
  float x3D;
  float y3D;
  float z3D;

  ship();
  void plot();
  void remove();
  void movex(float x);
  void movey(float y);
  void movez(float);  // never written: the ship keeps its depth
  float posX();
  float posY();
  float posZ();

 private:
  void project();
  void draw(int8_t color);
};

class stars {
 public:
  // The star array would take the class's own name, which C++ does not allow here.
  struct {
    int16_t x, y, z;
  } star[500];
  // The position each star was last projected from and the offset in the VGA window of
  // the pixel it fell on: the next frame's erase finds that pixel here while the star
  // is still there, instead of projecting the same position again.
  struct {
    int16_t x, y, z;
    uint16_t offset;
  } projected[500];
  float x2D;
  float y2D;
  float x3D;
  float y3D;
  float z3D;
  int16_t q;
  int16_t drug;
  int8_t color;

  stars();
  void changepal(int16_t r, int16_t g, int16_t b);
  void plot();
  void drugtoggle();
};

class shot {
 public:
  float x;
  float y;
  float z;
  float x2D;
  float y2D;
  int16_t owner;  // 0 flies away from the viewer, 1 towards, anything else stays
  int16_t endflag;
  int16_t active;

  shot();
  virtual ~shot();
  void newvalue(float startx, float starty, float startz, int16_t startowner);
  void plot();
  int16_t end();

 private:
  void project();
};

class MyFirstEnemy {
 public:
  float currentX;
  float currentY;
  float currentZ;
  float x2D;
  float y2D;
  float x3D;
  float y3D;
  float z3D;
  int16_t active;  // kept, never read
  int16_t q;
  // The enemy is the eight corners of a cube 16 units across: point q sits at +8 on
  // x when bit 0 of q is set, on y for bit 1, on z for bit 2, else at -8.
  struct {
    float x, y, z;
  } points[8] = {{-8.0f, -8.0f, -8.0f}, {8.0f, -8.0f, -8.0f}, {-8.0f, 8.0f, -8.0f},
                 {8.0f, 8.0f, -8.0f},   {-8.0f, -8.0f, 8.0f}, {8.0f, -8.0f, 8.0f},
                 {-8.0f, 8.0f, 8.0f},   {8.0f, 8.0f, 8.0f}};

  MyFirstEnemy(float x, float y, float z, int16_t a);
  void plot();
};

namespace game {
inline constexpr int16_t kShotSlots = 10;
inline constexpr int16_t kLaunchableSlots = 3;  // only three slots have a flag

// What of the game lives from one frame to the next: main()'s objects, made in the
// order main() declares them. Between two frames (at the key test that opens each
// one) they and the machine are the whole game: a copy of both taken there goes on
// exactly as the game went on from there.
struct Scene {
  ship Ship;
  stars Stars;
  shot Shots[kShotSlots];
  MyFirstEnemy sork{0.0, 0.0, 0.0, 1};
  int16_t freeshots[kLaunchableSlots] = {1, 1, 1};
  int16_t b1flag = 0;
};

// The original program's main(): start-up, the frame loop until Esc, shutdown.
void main();
// The scene of the game in play, from its first frame until main() returns; else null.
Scene* scene_in_play();
}  // namespace game
