#include "webgen/pagetext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "textops/utf8.h"
#include "webgen/testing/pane_script.h"

namespace {

// What a tag does to "one<tag>two</tag>three", read from a reader's text of
// it: parts no words, parts them, or hides its content (and, as a reader
// sees it, joins what is around it). "!--" stands for a comment.
std::string TagKind(const std::string& text) {
  if (text == "onetwothree") return "inline";
  if (text == "one two three") return "block";
  if (text == "onethree") return "hidden";
  return "unclear: " + text;
}

std::string WriterTagKind(const std::string& name) {
  const std::string page = name == "!--" ? "<body>one<!--two-->three</body>"
                                         : "<body>one<" + name + ">two</" + name + ">three</body>";
  return TagKind(
      textops::EncodeUtf8(searchindex::ReadableHtmlText(textops::DecodeUtf8Replacing(page))));
}

// The tags of the rules file (every one of them on both sides), and some
// that part words, which neither list names.
std::vector<std::string> TagsToTry() {
  std::vector<std::string> tags = {"p",  "div",        "br",      "td",        "li",
                                   "h1", "blockquote", "section", "x-made-up", "!--"};
  const char* source = std::getenv("KYX_SOURCE");
  std::ifstream rules(std::string(source ? source : ".") + "/webgen/pagerules.txt");
  std::string kind, name;
  for (std::string line; std::getline(rules, line);) {
    std::istringstream fields(line);
    if (fields >> kind >> name && (kind == "inline" || kind == "hidden")) tags.push_back(name);
  }
  return tags;
}

TEST(PageTextTest, TheRulesFileGivesTheWritersLists) {
  const std::vector<std::string> tags = TagsToTry();
  ASSERT_GT(tags.size(), 30u) << "KYX_SOURCE names the sources with webgen/pagerules.txt";
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"span", "inline"}, {"b", "inline"},      {"o:p", "inline"},
               {"wbr", "inline"},  {"script", "hidden"}, {"style", "hidden"},
               {"xml", "hidden"},  {"title", "hidden"},  {"p", "block"},
               {"div", "block"},   {"td", "block"},      {"x-made-up", "block"}};
  EXPECT_EQ("hidden", WriterTagKind("!--"));
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, WriterTagKind(c.name)) << c.name;
    EXPECT_EQ(std::string(c.kind) == "inline", searchindex::IsInlineTag(c.name)) << c.name;
    EXPECT_EQ(std::string(c.kind) == "hidden", searchindex::IsHiddenElement(c.name)) << c.name;
  }
}

#ifndef _WIN32
// The pane reads the pages it asks for their text by the same lists: every
// tag parts words, joins them or hides them on both sides alike.
using PageTextScriptTest = webgen_testing::TPaneScriptTest;

TEST_F(PageTextScriptTest, ThePanesScriptReadsEveryTagAsTheWriter) {
  const std::vector<std::string> tags = TagsToTry();
  std::string names;
  for (const std::string& tag : tags) names += tag + "\n";
  // The page's nodes as the browser's document gives them.
  std::istringstream answers(Run(R"(
function link(node, kids) {
  let before = null;
  for (const kid of kids) kid.previousSibling = before, before = kid;
  node.lastChild = before;
  return node;
}
const element = (name, kids) => link({ nodeType: 1, nodeName: name.toUpperCase(), id: "" }, kids);
const text = (value) => ({ nodeType: 3, nodeValue: value });
const comment = (value) => ({ nodeType: 8, nodeValue: value });
for (const name of input.split("\n").filter(Boolean)) {
  const middle = name === "!--" ? comment("two") : element(name, [text("two")]);
  document.body = element("body", [text("one"), middle, text("three")]);
  out(zorbelsoft_site.readableText() + "\n");
}
)",
                                 names));
  std::string answer;
  for (const std::string& tag : tags) {
    ASSERT_TRUE(static_cast<bool>(std::getline(answers, answer)))
        << "the script stopped at " << tag;
    EXPECT_EQ(WriterTagKind(tag), TagKind(answer))
        << "<" << tag << ">: the script read \"" << answer << "\"";
  }
}
#endif

}  // namespace
