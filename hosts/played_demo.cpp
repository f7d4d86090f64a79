#include "hosts/played_demo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "hosts/replay_link.h"

namespace host {

namespace {

// Enough of a first line to tell a link from a demo: "#replay=", or an address's
// scheme and "://". Less than a demo's line may be, so that what is no demo is
// refused where the demo reader refuses it, waiting for no more.
constexpr size_t kFirstLineBytes = 256;

// The longest link a file may hold: base64url writes 3 bytes in 4 digits, deflate
// adds 5 bytes in 65,535 at worst to the longest demo, and the rest is room for an
// address before the fragment.
constexpr uint64_t kMaxLinkFileBytes = kMaxDemoFileBytes / 2 * 3;

constexpr size_t kReadBytes = 64 * 1024;

// The bytes read to tell a link from a demo, then the rest of an input that cannot be
// read again from its start (a pipe).
class AfterFirstLine final : public DemoInput {
 public:
  AfterFirstLine(std::string first, std::unique_ptr<DemoInput> rest)
      : first_(std::move(first)), rest_(std::move(rest)) {}
  long read(char* into, size_t size) override {
    if (at_ == first_.size()) return rest_->read(into, size);
    size_t count = std::min(size, first_.size() - at_);
    std::memcpy(into, first_.data() + at_, count);
    at_ += count;
    return static_cast<long>(count);
  }
  bool can_rewind() override { return false; }
  bool rewind() override { return false; }
  std::string failure(const std::string& name) override { return rest_->failure(name); }

 private:
  std::string first_;
  size_t at_ = 0;
  std::unique_ptr<DemoInput> rest_;
};

// Reads `input` into *text until `done` says so, the input ends or *text holds
// `max_bytes`; false, with *error, when a read fails.
template <typename Done>
bool read_until(DemoInput& input, const std::string& name, uint64_t max_bytes, Done done,
                std::string* text, std::string* error) {
  while (text->size() < max_bytes && !done(*text)) {
    const size_t at = text->size();
    text->resize(at + static_cast<size_t>(std::min<uint64_t>(kReadBytes, max_bytes - at)));
    long n = input.read(text->data() + at, text->size() - at);
    text->resize(at + static_cast<size_t>(std::max(n, 0L)));
    if (n < 0) {
      *error = input.failure(name);
      return false;
    }
    if (n == 0) break;
  }
  return true;
}

// The link a file holds: its first line, and the rest of the file, which may be no
// more than the white space an editor or `echo` leaves at the end.
std::unique_ptr<DemoStream> open_link_in(DemoInput& input, const std::string& name,
                                         std::string text, std::string* error) {
  try {
    if (!read_until(
            input, name, kMaxLinkFileBytes + 1, [](const std::string&) { return false; }, &text,
            error)) {
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    *error = name + ": the replay link does not fit in the memory this program may use";
    return nullptr;
  }
  if (text.size() > kMaxLinkFileBytes) {
    *error = name + ": the file goes on past " + std::to_string(kMaxLinkFileBytes) +
             " bytes, longer than any replay link";
    return nullptr;
  }
  text.erase(text.find_last_not_of(" \t\r\n") + 1);
  return open_replay_link(text, error, name);
}

}  // namespace

std::optional<std::string> played_file(const std::string& argument) {
  if (is_replay_link(argument)) return std::nullopt;
  return argument == kStandardInputPath ? std::string("/dev/stdin") : argument;
}

std::unique_ptr<DemoStream> open_played_demo(const std::string& argument, std::string* error) {
  if (is_replay_link(argument)) return open_replay_link(argument, error);
  std::unique_ptr<DemoInput> input = open_demo_input(argument, error);
  if (input == nullptr) return nullptr;
  const std::string name = demo_input_name(argument);
  std::string first;
  auto enough_to_tell = [](const std::string& text) {
    return text.size() >= kFirstLineBytes || text.find('\n') != std::string::npos;
  };
  if (!read_until(*input, name, kFirstLineBytes, enough_to_tell, &first, error)) return nullptr;
  if (is_replay_link(first.substr(0, first.find('\n')))) {
    return open_link_in(*input, name, std::move(first), error);
  }
  // A demo, read from its start: a file again, a pipe after what was read of it.
  if (input->can_rewind()) {
    if (!input->rewind()) {
      *error = input->failure(name);
      return nullptr;
    }
  } else {
    input = std::make_unique<AfterFirstLine>(std::move(first), std::move(input));
  }
  auto demo = std::make_unique<DemoStream>(std::move(input), name);
  if (!demo->check(error)) return nullptr;
  return demo;
}

}  // namespace host
