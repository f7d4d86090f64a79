// Replay links: a demo's text deflated (raw) and written in base64url after
// "#replay=", read back from the fragment or from a whole address, and every fault
// in a link refused in one line, a link that would inflate past the demo limit too.
#include "hosts/replay_link.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstring>
#include <string>

extern char** environ;

namespace host {
namespace {

std::string busy_demo() {
  std::string text = "brombel-demo 1\n# a comment stays\ntime 1734856800\n";
  for (int i = 0; i < 500; ++i) {
    text += std::to_string(i % 7 == 0 ? 100 : 0) + " " + std::to_string(i % 13 - 6) + " " +
            std::to_string(-(i % 5)) + " " + std::to_string(i % 3 == 0) + "\n";
  }
  return text;
}

// Raw deflate of `bytes` as a browser's CompressionStream('deflate-raw') makes it.
std::string deflated(const std::string& bytes) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// RFC 4648 section 5, without padding, written out the long way.
std::string base64url(const std::string& bytes) {
  const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    size_t chars = bytes.size() - i >= 3 ? 4 : bytes.size() - i + 1;
    for (size_t c = 0; c < chars; ++c) text += digits[(group >> (18 - 6 * c)) & 0x3f];
  }
  return text;
}

TEST(ReplayLink, AFragmentIsTheDemoDeflatedInBase64UrlAndReadsBackToIt) {
  // Every length modulo 3, so that each way a base64url text can end is read.
  for (const std::string& text : {busy_demo(), std::string("brombel-demo 1\ntime 0\n"),
                                  std::string("brombel-demo 1\ntime 0\n0 0 0 0\n"),
                                  std::string("brombel-demo 1\ntime 0\n0 0 0 1\n")}) {
    std::string fragment = replay_fragment(text);
    ASSERT_TRUE(fragment.starts_with("#replay=")) << fragment;
    const std::string data = fragment.substr(8);
    EXPECT_EQ(
        data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos)
        << "base64url's digits only, no padding: " << data;
    std::string error;
    EXPECT_EQ(replay_link_text(fragment, &error), text) << error;
  }
  EXPECT_LT(replay_fragment(busy_demo()).size(), busy_demo().size() / 4) << "it is deflated";
}

TEST(ReplayLink, ALinkFromElsewhereIsReadFromItsFragmentOrItsWholeAddress) {
  const std::string text = busy_demo();
  // Another deflater's choices (a browser's), encoded by the letter of the RFC.
  const std::string fragment = "#replay=" + base64url(deflated(text));
  for (const std::string& link : {fragment, "https://www.example.org/brombel/" + fragment,
                                  "http://127.0.0.1:8000/index.html?time=5" + fragment,
                                  "file:///srv/brombel/index.html" + fragment}) {
    std::string error;
    EXPECT_EQ(replay_link_text(link, &error), text) << link.substr(0, 60) << ": " << error;
    EXPECT_TRUE(is_replay_link(link)) << link.substr(0, 60);
  }
  std::string error;
  std::unique_ptr<DemoStream> demo = open_replay_link(fragment, &error);
  ASSERT_NE(demo, nullptr) << error;
  EXPECT_EQ(demo->time_s(), 1734856800);
  EXPECT_EQ(demo->frame_count(), 500u);
  uint64_t played = 0;
  while (demo->next_frame().has_value()) ++played;
  EXPECT_EQ(played, 500u);
}

TEST(ReplayLink, OnlyAFragmentOrAnAddressIsALinkAnythingElseIsAFileName) {
  for (const char* file : {"session.demo", "demos/showcase.demo", "./#replay=x", "replay=AAAA",
                           ":/x", "://demo", "c:\\games\\a.demo", "1http://x"}) {
    EXPECT_FALSE(is_replay_link(file)) << file;
  }
  for (const char* link : {"#replay=", "#replay=AAAA", "https://x/", "web+brombel://y"}) {
    EXPECT_TRUE(is_replay_link(link)) << link;
  }
}

TEST(ReplayLink, ABadLinkIsRefusedInOneLineSayingWhatIsWrong) {
  const std::string data = base64url(deflated(busy_demo()));
  const struct {
    std::string link;
    std::string says;
  } cases[] = {
      {"#replay=" + data.substr(0, 10) + "*" + data.substr(10),
       "not base64url: '*' at position 11"},
      {"#replay=" + data + "=", "not base64url: '='"},
      {"#replay=" + data.substr(0, 20) + "%2B", "not base64url: '%'"},
      {"#replay=" + data.substr(0, 21), "a lone base64url digit"},
      {"#replay=", "cut short: its deflate data stops"},
      {"#replay=" + data.substr(0, data.size() / 2 / 4 * 4), "cut short: its deflate data stops"},
      // Block type 3 does not exist in DEFLATE.
      {"#replay=" + base64url("\x07zzzz"), "not raw deflate data (zlib: invalid block type)"},
      // A zlib stream, header and all, is not the raw data the page makes.
      {"#replay=eJzLSMrJAQAGRAJi", "not raw deflate data"},
      {"#replay=" + base64url(deflated("x") + "junk"), "4 bytes after the end of its deflate data"},
      {"#replay=" + base64url(deflated("x") + "j"), "has 1 byte after the end of its deflate data"},
      {"https://www.example.org/brombel/", "holds no replay (no #replay= fragment)"},
      {"https://www.example.org/brombel/#replay", "holds no replay"},
      {"https://www.example.org/#top#replay=" + data, "holds no replay"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(replay_link_text(c.link, &error).has_value()) << c.link;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.link << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(ReplayLink, ALinkThatInflatesPastTheDemoLimitIsRefusedWithoutTakingIt) {
  // 16 MiB of one byte deflates to a link of 22 KB; at a 1 MiB limit it is refused at
  // the limit, not read whole.
  const std::string bomb = "#replay=" + base64url(deflated(std::string(16 << 20, '0')));
  ASSERT_LT(bomb.size(), 30000u);
  std::string error;
  EXPECT_FALSE(replay_link_text(bomb, &error, 1 << 20).has_value());
  EXPECT_EQ(error, "the replay link inflates to more than 1048576 bytes, more than any demo");
  // Exactly at the limit is a demo's size still; one byte more is not, though it comes
  // in the last of the inflater's chunks.
  const std::string full = std::string(1 << 20, '0');
  EXPECT_EQ(replay_link_text(replay_fragment(full), &error, 1 << 20), full) << error;
  error.clear();
  EXPECT_FALSE(replay_link_text(replay_fragment(full + "0"), &error, 1 << 20).has_value());
  EXPECT_EQ(error, "the replay link inflates to more than 1048576 bytes, more than any demo");
}

// What the program calls too long for one argument is what the kernel refuses to pass.
TEST(ReplayLink, ALinkFitsInOneArgumentExactlyWhenTheKernelPassesIt) {
  for (size_t size : {kMaxArgumentBytes - 1, kMaxArgumentBytes}) {
    std::string argument(size, 'A');
    char* argv[] = {const_cast<char*>("true"), argument.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
    if (spawned == 0) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    EXPECT_EQ(fits_in_one_argument(argument), spawned == 0) << size << ": " << strerror(spawned);
  }
}

TEST(ReplayLink, AFragmentThatIsNoDemoNamesItsLineAsADemoFileDoes) {
  std::string error;
  EXPECT_EQ(open_replay_link(replay_fragment("brombel-demo 1\ntime 0\n1 2 3\n"), &error), nullptr);
  EXPECT_EQ(error, "#replay:3: expected 4 numbers, found 3");
}

}  // namespace
}  // namespace host
