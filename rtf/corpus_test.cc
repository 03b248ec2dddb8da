// The corpus of testdata/rtf_corpus: notes as the rich-edit control (also
// the control itself, under wine), a full word processor, a text editor, an
// office suite and a document converter write them, each with the page
// expected beside it (NAME.html, checked by eye when it was made:
// KYX_UPDATE_GOLDEN=1 writes the pages anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/plain_text.h"

namespace rtf {
namespace {

std::string CorpusPath(const std::string& name) {
  const char* source = std::getenv("KYX_SOURCE");
  return std::string(source ? source : "..") + "/testdata/rtf_corpus/" + name;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Corpus, EachSampleGivesItsExpectedPage) {
  std::vector<std::string> samples;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusPath("")))
    if (entry.path().extension() == ".rtf") samples.push_back(entry.path().stem().string());
  std::sort(samples.begin(), samples.end());
  ASSERT_GE(samples.size(), 27u);
  const bool update = std::getenv("KYX_UPDATE_GOLDEN") != nullptr;
  for (const std::string& name : samples) {
    const std::string rtf = ReadAll(CorpusPath(name + ".rtf"));
    ASSERT_FALSE(rtf.empty()) << name;
    Document doc;
    ASSERT_TRUE(ReadDocument(rtf, &doc, nullptr)) << name;
    HtmlOptions options;
    options.pictureFolder = name + "_files";
    options.title = name;
    const HtmlPage page = WriteHtmlPage(doc, options);
    const std::string golden = CorpusPath(name + ".html");
    if (update) {
      std::ofstream(golden, std::ios::binary) << page.html;
      continue;
    }
    EXPECT_EQ(page.html, ReadAll(golden)) << name << ": the page differs from " << golden;
    // The picture files are the converter's names, inside the folder.
    for (const PictureFile& f : page.pictures) {
      EXPECT_EQ(f.name.find_first_of("/\\"), std::string::npos) << name;
      EXPECT_EQ(f.name.compare(0, 5, "image"), 0) << name;
    }
    // The plain-text route still reads every sample.
    EXPECT_FALSE(RtfToPlainText(rtf).empty()) << name;
  }
}

}  // namespace
}  // namespace rtf
