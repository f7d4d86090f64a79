#include "hosts/web/web_options.h"

#include <charconv>
#include <string_view>

namespace host {

namespace {

template <typename Number>
bool parse_number(std::string_view text, Number* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<WebOptions> parse_web_options(int argc, const char* const* argv, std::string* error) {
  WebOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (name == "--record") {
      options.record = true;
      continue;
    }
    if (i + 1 == argc) {
      *error = "unknown or incomplete argument '" + std::string(name) + "'";
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    bool ok = true;
    if (name == "--play") {
      options.play_path = std::string(value);
    } else if (name == "--frames") {
      uint64_t frames = 0;
      ok = parse_number(value, &frames);
      options.frames = frames;
    } else if (name == "--time") {
      int64_t time_s = 0;
      ok = parse_number(value, &time_s);
      options.time_s = time_s;
    } else {
      *error = "unknown argument '" + std::string(name) + "'";
      return std::nullopt;
    }
    if (!ok || value.empty()) {
      *error = "bad value '" + std::string(value) + "' for " + std::string(name);
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace host
