/*
 * Holds the table of options and answers what other code asks of it: a row by its name or page
 * parameter, a value as text, the names one source may use. A row points at the member of Options
 * it sets, so shown_value() can read a flag or a number without a case for each option. The row's
 * kind decides which of these pointers is followed, so kind and pointer must agree: a number row
 * without `number` would follow a null member pointer. The lookups return pointers into the
 * constant table, which stay valid for the whole run.
 */
#include "hosts/core/config/option_table.h"

#include "hosts/core/run/start_time.h"

// The page prints no --help and no manual page: its build leaves their text out.
#ifdef __EMSCRIPTEN__
#define BROMBEL_MANUAL(text) ""
#else
// The text goes through the macro as one argument even where it holds commas, since a comma inside
// a string literal, raw or not, does not separate macro arguments.
#define BROMBEL_MANUAL(text) text
#endif

namespace host {

namespace {

// The sources are single bits, so a row's set is their union, here 1 | 2 = 3, and a test for one
// of them is a bitwise and, not a comparison.
constexpr uint8_t kCommandLineAndSettings = kFromCommandLine | kFromSettings;
constexpr uint8_t kCommandLineAndPage = kFromCommandLine | kFromPage;

// In the order --help and the manual page list them: what a run is, where its input
// comes from, what it keeps, then how the window looks.
constexpr OptionRow kRows[] = {
    {.name = "help",
     .help = BROMBEL_MANUAL("show this text and exit (also -h)"),
     .manual = BROMBEL_MANUAL("Show the usage, the controls and the options, and exit."),
     .alias = "-h",
     .flag = &Options::help},
    {.name = "version",
     .help = BROMBEL_MANUAL("show the version and exit"),
     .manual = BROMBEL_MANUAL("Show the version and exit."),
     .flag = &Options::version},
    {.name = "headless",
     .help = BROMBEL_MANUAL("run without a window; needs --play or --frames"),
     .manual = BROMBEL_MANUAL(R"(Run without a window, as fast as the machine allows.
Needs
.B \-\-play
or
.BR \-\-frames ,
so that something ends the run.)"),
     .flag = &Options::headless},
    {.name = "play",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .sources = kCommandLineAndPage,
     .help = BROMBEL_MANUAL("play the demo FILE (a link too; - reads stdin)"),
     .manual = BROMBEL_MANUAL(R"(Play the recorded session
.I FILE
instead of live input.
The run ends when the session does.
.I FILE
may also be a replay link: the page's
.BI #replay= DATA
fragment, or a whole address ending in one.
A file holding such a link plays as the link: one argument holds no more than
128\~KiB, and the link of a long game is longer.
With
.I FILE
given as
.BR \- ,
the demo or the link is read from standard input.)"),
     .path = &Options::play_path,
     .page_name = "demo"},
    {.name = "record",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .sources = kCommandLineAndPage,
     .help = BROMBEL_MANUAL("record this run's input as a demo to FILE"),
     .manual = BROMBEL_MANUAL(R"(Record this run's input, frame by frame, as a session to
.IR FILE .)"),
     .path = &Options::record_path,
     // The page keeps its recording in memory, under this name, for the page to take.
     .page_switch_value = "page.demo"},
    {.name = "replay-link",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .help = BROMBEL_MANUAL("print the demo FILE as a replay link and exit"),
     .manual = BROMBEL_MANUAL(R"(Print the demo
.I FILE
as the fragment of a replay link,
.BI #replay= DATA
(the demo deflated, in base64url), and exit.
Added to the page's address, it plays the demo in the browser; the page's
.B Copy link
makes the same.
With
.I FILE
given as
.BR \- ,
the demo is read from standard input.
A link longer than one argument may be is printed all the same, and a line on
standard error says to play it from a file.
No other option goes with it.)"),
     .path = &Options::replay_link_path},
    {.name = "time",
     .value = "SECONDS",
     .kind = OptionKind::kTime,
     .sources = kCommandLineAndPage,
     .help = BROMBEL_MANUAL("the clock at switch-on, in seconds since 1970"),
     .manual = BROMBEL_MANUAL(
         R"(The clock at switch-on, in seconds since 1970; the game seeds its random numbers
from it.
A played session brings its own.)"),
     .low = kEarliestStartTimeS,
     .high = kLatestStartTimeS},
    {.name = "frames",
     .value = "N",
     .kind = OptionKind::kFrames,
     .sources = kCommandLineAndPage,
     .help = BROMBEL_MANUAL("end the run after N frames"),
     .manual = BROMBEL_MANUAL(R"(End the run after
.I N
frames.)")},
    {.name = "dump",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .help = BROMBEL_MANUAL("write the frame buffer and palette at the end"),
     .manual = BROMBEL_MANUAL(
         R"(Write the frame buffer and the palette at the end of the run: 64\~000 bytes of
palette indices, then 256 red, green, blue levels of 0 to 63 (64\~768 bytes).
After Esc it is the last picture of mode 13h, as the player saw it.
A run cut short (a break, a signal, the window closed) writes none and says so.)"),
     .path = &Options::dump_path},
    {.name = "screenshot",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .help = BROMBEL_MANUAL("write a PNG of the picture at the end"),
     .manual = BROMBEL_MANUAL(R"(Write a PNG of the picture at the end of the run, as
.B \-\-dump
keeps it.)"),
     .path = &Options::screenshot_path},
    {.name = "gif",
     .value = "FILE",
     .kind = OptionKind::kPath,
     .help = BROMBEL_MANUAL("write an animated GIF of the run (35 fps)"),
     .manual = BROMBEL_MANUAL("Write an animated GIF of the run, at 35 pictures a second."),
     .path = &Options::gif_path},
    {.name = "gif-scale",
     .value = "N",
     .kind = OptionKind::kNumber,
     .sources = kCommandLineAndPage,
     .help = BROMBEL_MANUAL("the GIF at N times 320x240 (4:3), 1..8"),
     .manual = BROMBEL_MANUAL(R"(Make the GIF in the shape the picture is shown in, as the
window shows it: N\~\(mu\~320 by N\~\(mu\~240 pixels (4:3, every row of mode 13h 1.2
times as tall as a pixel is wide), or N\~\(mu\~320 by N\~\(mu\~200 with
.BR \-\-square\-pixels .
N is 1 to 8; without it, the GIF has the VGA's own 320\~\(mu\~200 pixels.)"),
     .number = &Options::gif_scale,
     .low = 1,
     .high = 8},  // kMaxGifScale (hosts/captures/gif_encoder.h)
    {.name = "screenshot-dir",
     .value = "DIR",
     .kind = OptionKind::kPath,
     .help = BROMBEL_MANUAL("where F12 saves screenshots (~/Pictures/Brombel)"),
     .manual =
         BROMBEL_MANUAL(R"(Where F12 saves its screenshots, instead of the pictures folder (see
.BR FILES );
made when the first picture needs it.)"),
     .path = &Options::screenshot_dir},
    {.name = "scale",
     .value = "N",
     .kind = OptionKind::kNumber,
     .sources = kCommandLineAndSettings,
     .help = BROMBEL_MANUAL("window size in multiples of 320x240"),
     .manual = BROMBEL_MANUAL(R"(The window's size at the start, in multiples of 320\~\(mu\~240)"),
     .number = &Options::scale,
     .low = 1,
     .high = 16,
     .range_shown = true},
    {.name = "fullscreen",
     .sources = kCommandLineAndSettings,
     .help = BROMBEL_MANUAL("start in fullscreen"),
     .manual = BROMBEL_MANUAL("Start in fullscreen."),
     .flag = &Options::fullscreen},
    {.name = "windowed",
     .help = BROMBEL_MANUAL("start in a window, whatever the settings say"),
     .manual = BROMBEL_MANUAL("Start in a window, even where the settings file says fullscreen."),
     .flag = &Options::fullscreen,
     .flag_sets = false},
    {.name = "square-pixels",
     .sources = kCommandLineAndSettings,
     .help = BROMBEL_MANUAL("show 320x200 with square pixels instead of 4:3"),
     .manual = BROMBEL_MANUAL(
         R"(Show 320\~\(mu\~200 with square pixels instead of stretching the picture to 4:3.)"),
     .flag = &Options::square_pixels},
    {.name = "renderer",
     .value = "software|sdl",
     .kind = OptionKind::kRenderer,
     .sources = kCommandLineAndSettings,
     .help = BROMBEL_MANUAL("how the window draws (default software)"),
     .manual = BROMBEL_MANUAL(R"(How the window draws: with the program's own scaler
.RB ( software ,
the default) or with SDL's renderer
.RB ( sdl ).
Where SDL's renderer would draw in software (no GPU, or an X server that does not
offer it), the program's own scaler draws instead, and one line says so. Under
Wayland, where a window has no plain surface of its own, both go through SDL's
renderer.)")},
    {.name = "sensitivity",
     .value = "PERCENT",
     .kind = OptionKind::kNumber,
     .sources = kCommandLineAndSettings,
     .help = BROMBEL_MANUAL("mouse speed: mickeys per 100 counts"),
     .manual = BROMBEL_MANUAL(
         R"(Mouse speed: how many of the mouse driver's counts (mickeys) each 100 counts of the
mouse make)"),
     .number = &Options::sensitivity_percent,
     .low = 1,
     .high = 1000,
     .range_shown = true},
    {.name = "frame-stats",
     .help = BROMBEL_MANUAL("print the window's frame timing and start-up"),
     .manual = BROMBEL_MANUAL(
         R"(Print the window's start-up time and its frame and present periods on standard
error.)"),
     .flag = &Options::frame_stats},
};

}  // namespace

// The span covers a constant array with static storage, so a caller may keep it. Its order is the
// order in which usage_text() prints the options.
std::span<const OptionRow> option_table() { return kRows; }

// The match is exact and counts case, and neither an alias nor a page name is looked at: "play"
// finds its row, "demo" and "-h" do not. The row's sources are not checked either; a caller that
// cares where the option came from tests them itself, as find_option() in options.cpp does.
const OptionRow* find_option_row(std::string_view name) {
  for (const OptionRow& row : kRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The view refers to the row's own text, not to a copy made here.
std::string_view page_parameter_name(const OptionRow& row) {
  return row.page_name.empty() ? row.name : row.page_name;
}

// A page name replaces the option's name rather than adding to it: "demo" finds the row of --play,
// while "play" finds nothing. A row without the page's bit is passed over even when its name fits,
// so "dump" gives null.
const OptionRow* find_page_parameter(std::string_view name) {
  for (const OptionRow& row : kRows) {
    if ((row.sources & kFromPage) != 0 && page_parameter_name(row) == name) return &row;
  }
  return nullptr;
}

std::string option_help(const OptionRow& row) {
  std::string help(row.help);
  // The default is read from a fresh Options instead of being written in the table, so changing it
  // there changes the help as well. For --scale the text becomes "window size in multiples of
  // 320x240, 1..16 (", then the default and ")".
  if (row.range_shown) {
    help.append(", ").append(std::to_string(row.low)).append("..");
    help.append(std::to_string(row.high)).append(" (").append(shown_value(row, Options{}));
    help += ')';
  }
  return help;
}

// The text is for reading back as a setting, so a choice is given by the same words apply() in
// options.cpp accepts. A new renderer has to be added in both places and in its row's `value`.
std::string shown_value(const OptionRow& row, const Options& options) {
  switch (row.kind) {
    case OptionKind::kFlag:
      // "yes" means that the field holds what this option would set, not that the field is true.
      // With `fullscreen` false, the row "fullscreen" shows "no" and the row "windowed", whose
      // `flag_sets` is false, shows "yes".
      return options.*row.flag == row.flag_sets ? "yes" : "no";
    case OptionKind::kNumber:
      return std::to_string(options.*row.number);
    case OptionKind::kRenderer:
      return options.renderer == Renderer::kSdl ? "sdl" : "software";
    // These kinds have no text here and end in the empty string below. They are listed by name
    // instead of under a default label, so a compiler that warns of unhandled enumerators can
    // point out a new kind.
    case OptionKind::kPath:
    case OptionKind::kTime:
    case OptionKind::kFrames:
      break;
  }
  return "";
}

std::string settings_takes(const OptionRow& row) {
  if (row.kind == OptionKind::kFlag) return "yes or no";
  // Only a choice has a '|' in its value; a placeholder such as "N" or "PERCENT" has none and
  // gives the empty string.
  if (row.value.find('|') == std::string_view::npos) return "";
  std::string words(row.value);
  // Each pass replaces the first bar left, and the text put in holds no bar, so the loop ends:
  // "software|sdl" becomes "software or sdl" after one pass, and a third word would take a second.
  for (size_t bar = words.find('|'); bar != std::string::npos; bar = words.find('|')) {
    words.replace(bar, 1, " or ");
  }
  return words;
}

// `source` is meant to be one bit. With a union of several, the test below would take a row that
// has any of them, and the comparison with kFromPage would fail, so page names would not be used.
std::string option_names(OptionSource source) {
  std::string names;
  for (const OptionRow& row : kRows) {
    if ((row.sources & source) == 0) continue;
    if (!names.empty()) names += ", ";
    // For the page this gives "demo, record, time, frames, gif-scale": the first is the page name
    // of --play, the others have no page name and keep their own.
    names += source == kFromPage ? page_parameter_name(row) : row.name;
  }
  return names;
}

}  // namespace host
