// make_raw: turns a text picture into the raw bitmap the game loads (a width byte,
// a height byte, then the pixels row by row, one palette index each).
//
//   make_raw PICTURE.txt OUTPUT.raw
//
// The text picture, line by line:
//   # ...                a comment (also between the picture's rows); blank lines are skipped
//   size W H             the picture's width and height, 1..255 each, before the picture
//   key C N [words]      character C stands for palette index N (0..255); '.' is always 255
//   picture              the rows follow: H lines of W characters, one a pixel
//
// Bad input gets "FILE:LINE: what is wrong" on stderr and exit status 2; nothing is
// written then. A file that cannot be written gives exit status 1.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint8_t kTransparent = 255;
constexpr int kBadInput = 2;
constexpr int kCannotWrite = 1;

struct BadInput {
  int line;  // 0 when the whole file is meant
  std::string what;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

std::optional<int> parse_number(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || value < low || value > high) return std::nullopt;
  return value;
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string quoted(char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + c + "'";
  std::array<char, 8> code{};
  std::snprintf(code.data(), code.size(), "0x%02X", static_cast<unsigned char>(c));
  return code.data();
}

Picture parse(std::istream& in) {
  std::optional<int> width, height;
  std::array<std::optional<uint8_t>, 256> keys{};
  keys[static_cast<unsigned char>('.')] = kTransparent;
  bool in_picture = false;
  Picture picture;
  int rows = 0;
  int line_number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;

    if (in_picture) {
      if (rows == *height) {
        throw BadInput{line_number,
                       "more than the " + std::to_string(*height) + " rows the size gives"};
      }
      if (static_cast<int>(line.size()) != *width) {
        throw BadInput{line_number, "row " + std::to_string(rows + 1) + " has " +
                                        std::to_string(line.size()) + " characters, not " +
                                        std::to_string(*width)};
      }
      for (size_t column = 0; column < line.size(); ++column) {
        const std::optional<uint8_t>& index = keys[static_cast<unsigned char>(line[column])];
        if (!index) {
          throw BadInput{line_number, "unknown character " + quoted(line[column]) + " in column " +
                                          std::to_string(column + 1) + " (no key line for it)"};
        }
        picture.pixels.push_back(*index);
      }
      ++rows;
      continue;
    }

    std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    if (words[0] == "size") {
      if (width) throw BadInput{line_number, "a second size line"};
      std::optional<int> w = words.size() == 3 ? parse_number(words[1], 1, 255) : std::nullopt;
      std::optional<int> h = words.size() == 3 ? parse_number(words[2], 1, 255) : std::nullopt;
      if (!w || !h) {
        throw BadInput{line_number, "a size line is \"size WIDTH HEIGHT\", each 1 to 255"};
      }
      width = w;
      height = h;
    } else if (words[0] == "key") {
      std::optional<int> index = words.size() >= 3 ? parse_number(words[2], 0, 255) : std::nullopt;
      if (words.size() < 3 || words[1].size() != 1 || !index) {
        throw BadInput{line_number,
                       "a key line is \"key CHARACTER INDEX [words]\", the index 0 to 255"};
      }
      char c = words[1][0];
      if (c == '.' || c == '#') {
        throw BadInput{line_number, quoted(c) + " cannot be a key: '.' is always 255 and " +
                                        "'#' starts a comment"};
      }
      if (keys[static_cast<unsigned char>(c)]) {
        throw BadInput{line_number, "a second key line for " + quoted(c)};
      }
      keys[static_cast<unsigned char>(c)] = static_cast<uint8_t>(*index);
    } else if (words[0] == "picture" && words.size() == 1) {
      if (!width) throw BadInput{line_number, "the picture comes before its size line"};
      in_picture = true;
    } else {
      throw BadInput{line_number, "expected \"size\", \"key\" or \"picture\", found \"" +
                                      std::string(words[0]) + "\""};
    }
  }
  if (!in_picture) throw BadInput{line_number, "no \"picture\" line"};
  if (rows != *height) {
    throw BadInput{line_number, "the picture ends after " + std::to_string(rows) + " of its " +
                                    std::to_string(*height) + " rows"};
  }
  picture.width = *width;
  picture.height = *height;
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_raw PICTURE.txt OUTPUT.raw\n";
    return kBadInput;
  }
  const std::string source = argv[1];
  const std::string output = argv[2];

  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << source << ": cannot be read: " << std::strerror(errno) << "\n";
    return kBadInput;
  }
  Picture picture;
  try {
    picture = parse(in);
  } catch (const BadInput& bad) {
    std::cerr << source << ":";
    if (bad.line > 0) std::cerr << bad.line << ":";
    std::cerr << " " << bad.what << "\n";
    return kBadInput;
  }

  std::string bytes;
  bytes += static_cast<char>(picture.width);
  bytes += static_cast<char>(picture.height);
  bytes.append(picture.pixels.begin(), picture.pixels.end());
  // Into a file beside the output first, so that a failed write leaves the old one.
  const std::string partial = output + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::cerr << partial << ": cannot be written\n";
      std::remove(partial.c_str());
      return kCannotWrite;
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be written: " << std::strerror(errno) << "\n";
    std::remove(partial.c_str());
    return kCannotWrite;
  }
  return 0;
}
