#include "hosts/web/web_options.h"

namespace host {

bool check_page_options(const Options& options, std::string* error) {
  const char* refused = options.headless                      ? "--headless"
                        : options.dump_path.has_value()       ? "--dump"
                        : options.screenshot_path.has_value() ? "--screenshot"
                        : options.gif_path.has_value()        ? "--gif"
                        : options.help                        ? "--help"
                                                              : nullptr;
  if (refused == nullptr) return true;
  *error = std::string(refused) + " is not for the page; run brombel for it";
  return false;
}

}  // namespace host
