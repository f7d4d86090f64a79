#pragma once
// What --play names: a demo file; a replay link (the page's fragment, or a whole
// address ending in one); a file holding such a link, since one argument holds no more
// than 128 KiB and a long game's link is longer; or standard input ("-"), which may
// hold either. A file is told a link by its first line, and a demo's first line is
// always its header.

#include <memory>
#include <optional>
#include <string>

#include "hosts/core/demo/demo.h"

namespace host {

// The file a --play argument reads, for the outputs to be told apart from it: none for
// a link, /dev/stdin for standard input.
std::optional<std::string> played_file(const std::string& argument);

// The demo a --play argument names, checked whole; null, with *error (one line naming
// the file, or the link), on a fault.
std::unique_ptr<DemoStream> open_played_demo(const std::string& argument, std::string* error);

}  // namespace host
