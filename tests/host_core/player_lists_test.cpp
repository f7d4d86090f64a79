// Every list of options and controls a player reads names exactly the rows of the
// option table and the controls table: --help, the manual page as the build made it,
// the README's options block, controls tables, settings keys and page parameters, and
// the AppStream metainfo's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/core/config/controls.h"
#include "hosts/core/config/option_table.h"
#include "hosts/core/config/options.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

using Names = std::set<std::string>;

Names option_rows(OptionSource source) {
  Names names;
  for (const OptionRow& row : option_table()) {
    if ((row.sources & source) == 0) continue;
    names.insert(std::string(source == kFromPage ? page_parameter_name(row) : row.name));
  }
  return names;
}

Names control_rows(ControlPlace place) {
  Names names;
  for (const Control& control : controls()) {
    if ((control.places & place) != 0) names.insert(std::string(control.name));
  }
  return names;
}

std::string joined(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// What one list lacks of the table and names beyond it, or "" when the two agree.
std::string differences(const Names& table, const Names& list) {
  Names missing;
  Names extra;
  std::set_difference(table.begin(), table.end(), list.begin(), list.end(),
                      std::inserter(missing, missing.end()));
  std::set_difference(list.begin(), list.end(), table.begin(), table.end(),
                      std::inserter(extra, extra.end()));
  std::string text;
  if (!missing.empty()) text += "lacks " + joined(missing) + "; ";
  if (!extra.empty()) text += "names what the table has not: " + joined(extra);
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the README section under `heading` ("## Controls"), up to the next
// heading of its level or above.
std::vector<std::string> readme_section(const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  const size_t level = heading.find(' ');
  bool in_code = false;
  for (const std::string& line : lines_of(test::read_file(BROMBEL_SOURCE_DIR "/README.md"))) {
    if (line.starts_with("```")) in_code = !in_code;
    if (!in_code && line.starts_with("#")) {
      size_t line_level = line.find(' ');
      if (inside && line_level <= level) break;
      if (line == heading) {
        inside = true;
        continue;
      }
    }
    if (inside) section.push_back(line);
  }
  EXPECT_TRUE(inside) << "README.md has no section '" << heading << "'";
  return section;
}

// The first cells of a Markdown table's rows, after its head.
Names first_cells(const std::vector<std::string>& section) {
  Names cells;
  int row = 0;
  for (const std::string& line : section) {
    if (!line.starts_with("|")) {
      if (row > 0) break;  // one table: the first
      continue;
    }
    if (row++ < 2) continue;  // the head and the line under it
    std::string cell = line.substr(1, line.find('|', 1) - 1);
    cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.insert(cell);
  }
  return cells;
}

// The paragraph of `section` that begins with `start`, joined into one line.
std::string paragraph(const std::vector<std::string>& section, const std::string& start) {
  std::string text;
  for (const std::string& line : section) {
    if (text.empty() && !line.starts_with(start)) continue;
    if (line.empty()) break;
    text += line + " ";
  }
  EXPECT_FALSE(text.empty()) << "no paragraph beginning '" << start << "'";
  return text;
}

Names matches(const std::string& text, const std::string& pattern) {
  Names found;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// The lines of --help under its heading ("Options:"), up to the blank line.
std::vector<std::string> usage_part(const std::string& heading) {
  std::vector<std::string> part;
  bool inside = false;
  for (const std::string& line : lines_of(usage_text())) {
    if (inside && line.empty()) break;
    if (inside) part.push_back(line);
    if (line == heading) inside = true;
  }
  return part;
}

Names usage_options() {
  Names names;
  for (const std::string& line : usage_part("Options:")) {
    names.merge(matches(line, "^  --([a-z][a-z-]*)"));
  }
  return names;
}

Names usage_controls() {
  Names names;
  for (const std::string& line : usage_part("Controls:")) {
    // The name, then at least two blanks before what it does.
    std::smatch m;
    if (std::regex_search(line, m, std::regex("^  (\\S+( \\S+)*)  +\\S"))) names.insert(m[1]);
  }
  return names;
}

// The manual page's section (".SH NAME") as the build made it.
std::string manual_section(const std::string& name) {
  std::string page = test::read_file(BROMBEL_MAN_PAGE);
  size_t start = page.find("\n.SH " + name + "\n");
  EXPECT_NE(start, std::string::npos) << "no section " << name;
  if (start == std::string::npos) return "";
  size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end - start);
}

std::string without_roff_dashes(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  return text;
}

// Each option is a tagged paragraph: .TP, then .B, .BI or .BR \-\-NAME ...
Names manual_options() {
  return matches(without_roff_dashes(manual_section("OPTIONS")),
                 "\n\\.TP[ 0-9]*\n\\.B[IR]? --([a-z][a-z-]*)");
}

// Each control is a tagged paragraph: .TP, then .B NAME.
Names manual_controls() {
  return matches(manual_section("CONTROLS"), "\n\\.TP[ 0-9]*\n\\.B ([^\n]+)");
}

Names metainfo_controls(const std::string& relation) {
  std::string xml =
      test::read_file(BROMBEL_SOURCE_DIR "/dist/io.github.brombel.Brombel.metainfo.xml");
  size_t start = xml.find("<" + relation + ">");
  size_t end = xml.find("</" + relation + ">");
  if (start == std::string::npos || end == std::string::npos) return {};
  return matches(xml.substr(start, end - start), "<control>([a-z-]+)</control>");
}

TEST(PlayerLists, TheOptionsListedAreTheTablesCommandLineOptions) {
  const Names table = option_rows(kFromCommandLine);
  const struct {
    const char* list;
    Names names;
  } lists[] = {
      {"--help", usage_options()},
      {"the manual page's OPTIONS", manual_options()},
      {"README.md's Options block",
       matches(test::read_file(BROMBEL_SOURCE_DIR "/README.md"), "\n  --([a-z][a-z-]*)")},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(differences(table, list.names), "") << list.list;
  }
}

// The README's block is what --help says, line for line, so its text is checked too.
TEST(PlayerLists, TheReadmesOptionsBlockIsWhatHelpSays) {
  std::vector<std::string> block;
  bool in_code = false;
  for (const std::string& line : readme_section("## Options")) {
    if (line.starts_with("```")) {
      if (in_code) break;
      in_code = true;
      continue;
    }
    if (in_code) block.push_back(line);
  }
  std::vector<std::string> wanted = {"brombel [OPTIONS]"};
  for (const std::string& line : usage_part("Options:")) wanted.push_back(line);
  EXPECT_EQ(block, wanted);
}

TEST(PlayerLists, TheSettingsKeysListedAreTheTablesSettingsOptions) {
  const Names table = option_rows(kFromSettings);
  // The section's words in backticks that could be keys, but for the window's own and
  // a flag's values.
  Names readme =
      matches(paragraph(readme_section("### Settings"), "A run in a window"), "`([a-z][a-z-]*)`");
  for (const char* other : {"window", "yes", "no"}) readme.erase(other);
  // The manual page's FILES names them in a sentence of their own: "for KEY, KEY and
  // KEY (as their options take them ...".
  std::string files = without_roff_dashes(manual_section("FILES"));
  size_t from = files.find("\nfor\n");
  size_t to = files.find("\n(as their options take them");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << files;
  Names manual_keys = matches(files.substr(from + 5, to - from - 5), "([a-z][a-z-]*)");
  manual_keys.erase("and");
  EXPECT_EQ(differences(table, readme), "") << "README.md's Settings";
  EXPECT_EQ(differences(table, manual_keys), "") << "the manual page's FILES";
}

TEST(PlayerLists, ThePageParametersListedAreTheTablesPageOptions) {
  const Names table = option_rows(kFromPage);
  std::string text = paragraph(readme_section("## In a browser"), "The page's address can ask");
  EXPECT_EQ(differences(table, matches(text, "`[?]?([a-z][a-z-]*)=")), "")
      << "README.md's paragraph on the page's address";
}

TEST(PlayerLists, TheControlsListedAreTheTablesControls) {
  const Names window = control_rows(kInWindow);
  const struct {
    const char* list;
    Names table;
    Names names;
  } lists[] = {
      {"--help", window, usage_controls()},
      {"the manual page's CONTROLS", window, manual_controls()},
      {"README.md's Controls", window, first_cells(readme_section("## Controls"))},
      {"README.md's table of the page's controls", control_rows(kInPage),
       first_cells(readme_section("### Play"))},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(differences(list.table, list.names), "") << list.list;
  }
}

// The metainfo describes the program, so its devices are those of the window's controls.
TEST(PlayerLists, TheMetainfoSupportsTheDevicesOfTheWindowsControls) {
  Names devices;
  for (const Control& control : controls()) {
    if ((control.places & kInWindow) != 0) {
      devices.insert(std::string(appstream_control(control.device)));
    }
  }
  EXPECT_EQ(differences(devices, metainfo_controls("supports")), "") << "<supports>";
  for (const char* relation : {"requires", "recommends"}) {
    Names named = metainfo_controls(relation);
    EXPECT_EQ(differences(devices, named).find("names what"), std::string::npos)
        << "<" << relation << ">: " << differences(devices, named);
  }
}

}  // namespace
}  // namespace host
