// The controls table as the player is told of it: --help's lines and the page's hints.
#include "hosts/core/config/controls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace host {
namespace {

// Each hint is its rows' phrases in table order: joined by commas, a phrase ending in
// a full stop ending its sentence, each sentence begun with a capital.
TEST(PageHint, EachInputsHintIsTheSentenceOfItsRowsPhrases) {
  const struct {
    PageInput input;
    const char* hint;
  } cases[] = {
      {PageInput::kMouse,
       "Click the picture to play. The mouse steers the ship, the left button fires, the arrow "
       "keys and Space do so too, D makes the stars jitter, Esc ends the game."},
      {PageInput::kTouch,
       "Drag on the picture to steer the ship, tap it to fire. The D button makes the stars "
       "jitter, the Esc button ends the game."},
      {PageInput::kGamepad,
       "Gamepad: the left stick steers, A fires, X makes the stars jitter, Start ends the game."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_hint(c.input), c.hint);
  }
}

// --help is the program's: the window's controls, each on its line, what they do in
// one column, and none that only the page has.
TEST(ControlsHelp, ListsTheWindowsControlsInOneColumn) {
  std::string text = controls_help_text();
  std::istringstream lines(text);
  size_t column = std::string::npos;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const Control* control = nullptr;
    for (const Control& row : controls()) {
      if (line.starts_with("  " + std::string(row.name) + "  ")) control = &row;
    }
    ASSERT_NE(control, nullptr) << line;
    EXPECT_NE(control->places & kInWindow, 0) << line;
    size_t does = line.find(control->does);
    if (column == std::string::npos) column = does;
    EXPECT_EQ(does, column) << line;
  }
  int window_rows = 0;
  for (const Control& row : controls()) window_rows += (row.places & kInWindow) != 0 ? 1 : 0;
  EXPECT_EQ(count, window_rows) << text;
}

}  // namespace
}  // namespace host
