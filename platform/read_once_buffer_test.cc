#include "platform/read_once_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/reader.h"

namespace {

// What is past the point given back stays as it was, and giving back less
// than before, or again, changes nothing.
TEST(ReadOnceBufferTest, KeepsWhatIsPastThePointGivenBack) {
  platform::ReadOnceBuffer buffer;
  const size_t size = (3 << 20) + 123;
  ASSERT_TRUE(buffer.Allocate(size));
  ASSERT_EQ(buffer.size(), size);
  for (size_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<char>(i * 7 + i / 4096);
  const size_t points[] = {100, 1 << 20, (1 << 20) + 5000, 4000, 1 << 20, size - 1};
  size_t highest = 0;
  for (size_t point : points) {
    buffer.ReleaseBefore(buffer.data() + point);
    highest = std::max(highest, point);
    for (size_t i = highest; i < size; i += 997)
      ASSERT_EQ(buffer.data()[i], static_cast<char>(i * 7 + i / 4096))
          << "byte " << i << " after " << point;
  }
  ASSERT_TRUE(buffer.Allocate(10));  // fresh room in place of the old
  std::memset(buffer.data(), 'x', 10);
  EXPECT_EQ(buffer.data()[9], 'x');
}

// A small buffer (from the heap) keeps every byte, whatever is given back.
TEST(ReadOnceBufferTest, ASmallBufferKeepsAllItsBytes) {
  platform::ReadOnceBuffer buffer;
  const size_t size = platform::ReadOnceBuffer::kMappedFrom - 1;
  ASSERT_TRUE(buffer.Allocate(size));
  for (size_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<char>(i * 13);
  buffer.ReleaseBefore(buffer.data() + size - 1);
  for (size_t i = 0; i < size; ++i)
    ASSERT_EQ(buffer.data()[i], static_cast<char>(i * 13)) << "byte " << i;
  platform::ReadOnceBuffer large;
  ASSERT_TRUE(large.Allocate(3 << 20));
  large.swap(buffer);  // each keeps its own way of giving memory back
  EXPECT_EQ(large.data()[size - 1], static_cast<char>((size - 1) * 13));
}

class Release : public rtf::InputRelease {
 public:
  explicit Release(platform::ReadOnceBuffer* bytes) : bytes_(bytes) {}
  void Before(const char* upTo) override {
    points.push_back(static_cast<size_t>(upTo - bytes_->data()));
    bytes_->ReleaseBefore(upTo);
  }
  std::vector<size_t> points;

 private:
  platform::ReadOnceBuffer* bytes_;
};

// A note read from memory that is given back behind the reader (a reader
// that looked back would fault there) makes the page that the note read
// whole makes: text runs that reach over a point given back, escaped and
// Unicode characters, formats, fields and a picture.
TEST(ReadOnceBufferTest, ANoteReadAsItsFrontIsGivenBackMakesTheSamePage) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}"
      "{\\colortbl;\\red200\\green10\\blue10;}\\f0\\fs20 ";
  std::string longRun(300000, 'a');
  for (int n = 0; rtf.size() < (6u << 20); ++n) {
    rtf += "Para " + std::to_string(n) + " caf\\'e9 \\u8364? {\\b\\cf1 bold " + std::to_string(n) +
           "}{\\f1\\i mono} ";
    if (n % 500 == 0) rtf += longRun;
    if (n % 2000 == 0)
      rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/" + std::to_string(n) +
             "\"}{\\fldrslt link}} {\\pict\\pngblip\\picw2\\pich2 89504e470d0a1a0a0000}";
    rtf += "\\par\r\n";
  }
  rtf += "}";

  rtf::Document whole;
  ASSERT_TRUE(rtf::ReadDocument(rtf, &whole, nullptr));

  platform::ReadOnceBuffer bytes;
  ASSERT_TRUE(bytes.Allocate(rtf.size()));
  std::memcpy(bytes.data(), rtf.data(), rtf.size());
  Release release(&bytes);
  rtf::Document released;
  ASSERT_TRUE(rtf::ReadDocument(std::string_view(bytes.data(), bytes.size()), &released, nullptr,
                                &release));

  ASSERT_GE(release.points.size(), rtf.size() / rtf::Reader::kReleaseStep - 1);
  for (size_t i = 1; i < release.points.size(); ++i)
    EXPECT_GE(release.points[i], release.points[i - 1]);
  EXPECT_GT(release.points.back(), rtf.size() - 2 * rtf::Reader::kReleaseStep);
  rtf::HtmlOptions options;
  options.pictureFolder = "note_files";
  const std::string expected = rtf::WriteHtmlPage(whole, options).html;
  EXPECT_GT(expected.size(), rtf.size() / 2);
  EXPECT_TRUE(rtf::WriteHtmlPage(released, options).html == expected);
}

}  // namespace
