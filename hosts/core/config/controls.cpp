/*
 * One table describes the controls, and both the window's help text and the page's hint are built
 * from it by filtering its rows. Rows come out in table order, so moving one reorders both texts.
 * A row's places decide which text may use it; for the page, its device must also suit the kind of
 * input asked about.
 */
#include "hosts/core/config/controls.h"

// The page prints no --help: its build leaves what each control does out, and keeps
// only its hint.
#ifdef __EMSCRIPTEN__
#define BROMBEL_HELP_TEXT(text) ""
#else
// The argument may be several adjacent string literals, which the compiler joins. A comma outside
// the quotes would count as a second argument and not compile.
#define BROMBEL_HELP_TEXT(text) text
#endif

namespace host {

namespace {

constexpr uint8_t kEverywhere = kInWindow | kInPage;

// A row holds the device, the name, the places, the help text and the hint phrase. An empty hint
// keeps a row out of the page's hint, as with Space, which the arrow keys' phrase already covers.
// A hint ending in a full stop closes its sentence, so the next phrase used starts a new one.
constexpr Control kControls[] = {
    {Device::kMouse, "a click on the picture", kInPage,
     BROMBEL_HELP_TEXT("capture the mouse (the browser locks the pointer to the picture); that "
                       "click does not fire"),
     "click the picture to play."},
    {Device::kMouse, "mouse", kEverywhere, BROMBEL_HELP_TEXT("steer the ship"),
     "the mouse steers the ship"},
    {Device::kMouse, "left button", kEverywhere, BROMBEL_HELP_TEXT("fire"),
     "the left button fires"},
    // hosts/core/input/key_steering.h
    {Device::kKeyboard, "arrow keys", kEverywhere,
     BROMBEL_HELP_TEXT("steer the ship as the mouse does, steadily while held"),
     "the arrow keys and Space do so too"},
    {Device::kKeyboard, "Space", kEverywhere, BROMBEL_HELP_TEXT("fire, as the left button does"),
     ""},
    {Device::kKeyboard, "D", kEverywhere, BROMBEL_HELP_TEXT("toggle the stars' jitter"),
     "D makes the stars jitter"},
    {Device::kKeyboard, "Esc", kEverywhere, BROMBEL_HELP_TEXT("end the game and print the credits"),
     "Esc ends the game"},
    {Device::kKeyboard, "Ctrl+C", kEverywhere,
     BROMBEL_HELP_TEXT("break off the run at once, without the credits"), ""},
    {Device::kKeyboard, "Alt+Enter", kEverywhere, BROMBEL_HELP_TEXT("toggle fullscreen"), ""},
    {Device::kKeyboard, "Ctrl+F10", kInWindow,
     BROMBEL_HELP_TEXT("release the mouse; a click in the window captures it again"), ""},
    {Device::kKeyboard, "F12", kInWindow, BROMBEL_HELP_TEXT("save a screenshot"), ""},
    // hosts/core/run/replay_control.h: a replay has nothing to steer.
    {Device::kKeyboard, "Space, P (replay)", kInWindow,
     BROMBEL_HELP_TEXT("with --play: pause the replay, and go on"), ""},
    {Device::kKeyboard, "2, 4, 1 (replay)", kInWindow,
     BROMBEL_HELP_TEXT("the replay at twice, four times, its own speed"), ""},
    {Device::kKeyboard, "End (replay)", kInWindow,
     BROMBEL_HELP_TEXT("skip to the replay's end: the rest plays with no waits"), ""},
    // hosts/core/input/gamepad.h
    {Device::kGamepad, "gamepad left stick", kEverywhere, BROMBEL_HELP_TEXT("steer the ship"),
     "the left stick steers"},
    {Device::kGamepad, "gamepad A", kEverywhere, BROMBEL_HELP_TEXT("fire"), "A fires"},
    {Device::kGamepad, "gamepad X", kEverywhere, BROMBEL_HELP_TEXT("toggle the stars' jitter"),
     "X makes the stars jitter"},
    {Device::kGamepad, "gamepad Start", kEverywhere, BROMBEL_HELP_TEXT("end the game as Esc does"),
     "Start ends the game"},
    // hosts/core/input/touch.h; the window takes no touches.
    {Device::kTouch, "drag", kInPage,
     BROMBEL_HELP_TEXT("steer the ship: a sweep across half the picture crosses its whole range"),
     "drag on the picture to steer the ship"},
    {Device::kTouch, "tap", kInPage, BROMBEL_HELP_TEXT("fire"), "tap it to fire."},
    {Device::kTouch, "the D button", kInPage,
     BROMBEL_HELP_TEXT("what D does (on screen where touches are)"),
     "the D button makes the stars jitter"},
    {Device::kTouch, "the Esc button", kInPage,
     BROMBEL_HELP_TEXT("what Esc does (on screen where touches are)"),
     "the Esc button ends the game"},
};

bool in_hint(Device device, PageInput input) {
  switch (input) {
    case PageInput::kMouse:
      // Mouse hints take in the keyboard's rows too, so the keys are named there and not in the
      // touch or gamepad hints.
      return device == Device::kMouse || device == Device::kKeyboard;
    case PageInput::kTouch:
      return device == Device::kTouch;
    case PageInput::kGamepad:
      return device == Device::kGamepad;
  }
  return false;
}

// Only ASCII a to z change; a phrase that begins with a capital, such as "Esc ends the game",
// stays as it is.
char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The span points into a constant table with static storage, so it stays valid for the whole run.
std::span<const Control> controls() { return kControls; }

// The strings are AppStream's own names for input controls, which is why the mouse is "pointing";
// they are not display text.
std::string_view appstream_control(Device device) {
  switch (device) {
    case Device::kKeyboard:
      return "keyboard";
    case Device::kMouse:
      return "pointing";
    case Device::kGamepad:
      return "gamepad";
    case Device::kTouch:
      return "touch";
  }
  return "";
}

std::string controls_help_text() {
  constexpr size_t kDoesColumn = 22;
  std::string text;
  for (const Control& control : kControls) {
    if ((control.places & kInWindow) == 0) continue;
    std::string line = "  ";
    line += control.name;
    // Pads to column 22: "  mouse" is 7 characters and gets 15 spaces. A line already that long
    // still gets one space, so name and description never run together.
    line.append(line.size() < kDoesColumn ? kDoesColumn - line.size() : 1, ' ');
    line += control.does;
    text += line + "\n";
  }
  return text;
}

// For touch this gives "Drag on the picture to steer the ship, tap it to fire. The D button makes
// the stars jitter, the Esc button ends the game."
std::string page_hint(PageInput input) {
  const std::string_view lead = input == PageInput::kGamepad ? "Gamepad: " : "";
  std::string hint(lead);
  // After "Gamepad: " the first phrase continues the sentence and keeps its small letter; with no
  // lead it is capitalised.
  bool sentence_begins = lead.empty();
  for (const Control& control : kControls) {
    if ((control.places & kInPage) == 0 || control.hint.empty() ||
        !in_hint(control.device, input)) {
      continue;
    }
    // Comparing with the lead's length tells whether a phrase has been added yet, so no separator
    // comes before the first one.
    if (hint.size() > lead.size()) hint += sentence_begins ? " " : ", ";
    std::string phrase(control.hint);
    // Indexing the first character and calling back() below both need a phrase that is not empty,
    // which the skip above ensures.
    if (sentence_begins) phrase[0] = capital(phrase[0]);
    hint += phrase;
    sentence_begins = phrase.back() == '.';
  }
  // A last phrase that brings its own full stop does not get a second.
  if (!hint.empty() && hint.back() != '.') hint += '.';
  return hint;
}

}  // namespace host
