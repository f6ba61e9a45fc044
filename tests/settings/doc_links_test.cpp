// The README and the pages in docs/ link to each other, to pictures and to
// files of the source tree: moving any of them must not leave a dead link.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace torvelin {
namespace {

namespace fs = std::filesystem;

struct Link {
  std::string path;      // empty for a heading of the same page
  std::string fragment;  // the heading after '#', or empty
  bool operator==(const Link&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Link& link) {
  return out << link.path << '#' << link.fragment;
}

// The text outside fenced code blocks, with its lines kept.
std::string WithoutFencedCode(std::string_view markdown) {
  std::istringstream lines{std::string(markdown)};
  std::string kept;
  bool inFence = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos &&
        (line.compare(start, 3, "```") == 0 || line.compare(start, 3, "~~~") == 0)) {
      inFence = !inFence;
    } else if (!inFence) {
      kept += line;
    }
    kept += '\n';
  }
  return kept;
}

// The text with every code span (`...`, ``...``, which may run over lines)
// taken out.
std::string WithoutCodeSpans(const std::string& text) {
  std::string kept;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '`') {
      kept += text[at++];
      continue;
    }
    const size_t ticks = text.find_first_not_of('`', at) - at;
    const std::string fence(ticks, '`');
    size_t close = text.find(fence, at + ticks);
    // A closing run must be exactly as long as the opening one.
    while (close != std::string::npos && close + ticks < text.size() &&
           text[close + ticks] == '`') {
      close = text.find(fence, text.find_first_not_of('`', close));
    }
    if (close == std::string::npos) {
      kept += text.substr(at, ticks);
      at += ticks;
    } else {
      at = close + ticks;
    }
  }
  return kept;
}

// Links and pictures, `[text](target)` and `![text](target)`, that name
// something of this repository: not addresses with a scheme (https:, mailto:).
std::vector<Link> RelativeLinks(std::string_view markdown) {
  const std::string text = WithoutCodeSpans(WithoutFencedCode(markdown));
  std::vector<Link> links;
  for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const size_t start = at + 2;
    std::string target;
    if (start < text.size() && text[start] == '<') {  // <a target with spaces>
      target = text.substr(start + 1, text.find('>', start) - start - 1);
    } else {
      // Up to the closing parenthesis or the space before a title.
      size_t end = start;
      for (int depth = 0; end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]));
           ++end) {
        if (text[end] == '(') ++depth;
        if (text[end] == ')' && depth-- == 0) break;
      }
      target = text.substr(start, end - start);
    }
    const size_t colon = target.find(':');
    if (colon != std::string::npos && colon < target.find_first_of("/#")) continue;
    const size_t hash = target.find('#');
    links.push_back({target.substr(0, hash),
                     hash == std::string::npos ? std::string() : target.substr(hash + 1)});
  }
  return links;
}

// The anchors of a page's headings as GitHub makes them: lower case, spaces
// become hyphens, ASCII punctuation other than '-' and '_' goes, and a
// repeated heading gets "-1", "-2", ... (Characters beyond ASCII are kept as
// they are: the pages' headings use none that GitHub would drop.)
std::set<std::string> HeadingAnchors(std::string_view markdown) {
  std::istringstream lines{WithoutFencedCode(markdown)};
  std::set<std::string> anchors;
  for (std::string line; std::getline(lines, line);) {
    const size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') continue;
    std::string title = line.substr(hashes + 1);
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    std::string anchor;
    for (const char c : title) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 || std::isalnum(byte) || c == '-' || c == '_') {
        anchor += static_cast<char>(std::tolower(byte));
      } else if (c == ' ') {
        anchor += '-';
      }
    }
    std::string unique = anchor;
    for (int n = 1; !anchors.insert(unique).second; ++n) unique = anchor + "-" + std::to_string(n);
  }
  return anchors;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DocLinks, FindsLinksAndPicturesOutsideCode) {
  const struct {
    const char* markdown;
    std::vector<Link> links;
  } cases[] = {
      {"see [a](b.md) and ![c](d/e.png).", {{"b.md", ""}, {"d/e.png", ""}}},
      {"[a](b.md#loop-modes) [top](#top)", {{"b.md", "loop-modes"}, {"", "top"}}},
      {"[a](https://example.org/x.md) [m](mailto:a@b.c) [b](../c.json)", {{"../c.json", ""}}},
      {"[a](<b c.md>) [d](e.md \"title\")", {{"b c.md", ""}, {"e.md", ""}}},
      {"`[a](no.md)` ``x ` [b](no.md)`` [c](yes.md)", {{"yes.md", ""}}},
      {"a `code running\nover [b](no.md) lines` [c](yes.md)", {{"yes.md", ""}}},
      {"```sh\n[a](no.md)\n```\n[b](yes.md)\n  ~~~\n[c](no.md)\n  ~~~", {{"yes.md", ""}}},
      {"[text over\ntwo lines](yes.md)", {{"yes.md", ""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativeLinks(c.markdown), c.links) << c.markdown;
  }
}

TEST(DocLinks, HeadingAnchorsAreTheOnesGitHubMakes) {
  const std::set<std::string> anchors = HeadingAnchors(
      "# Title\n## Sources' centre\n## What \"bit for bit\" rests on\n### `--json` and more\n"
      "## Phaser 3\n## Phaser 3\n#Not a heading\n```\n## In code\n```\n");
  const std::set<std::string> expected = {
      "title",           "sources-centre", "what-bit-for-bit-rests-on",
      "--json-and-more", "phaser-3",       "phaser-3-1"};
  EXPECT_EQ(anchors, expected);
}

// Every relative link of the README and of each page in docs/ names a file
// or folder that exists, and a link to a heading names one the page has.
TEST(DocLinks, EveryRelativeLinkInTheDocsNamesSomethingThatExists) {
  const fs::path root = TORVELIN_SOURCE_DIR;
  std::vector<fs::path> pages = {root / "README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  ASSERT_GT(pages.size(), 1u) << "no pages in docs/";
  size_t checked = 0;
  for (const fs::path& page : pages) {
    const std::string text = ReadText(page);
    ASSERT_FALSE(text.empty()) << page;
    for (const Link& link : RelativeLinks(text)) {
      ++checked;
      const fs::path target = link.path.empty() ? page : page.parent_path() / link.path;
      const std::string where = page.lexically_relative(root).string() + ": (" + link.path +
                                (link.fragment.empty() ? "" : "#" + link.fragment) + ")";
      if (!fs::exists(target)) {
        ADD_FAILURE() << where << " names nothing that exists";
        continue;
      }
      if (link.fragment.empty()) continue;
      if (target.extension() != ".md") {
        ADD_FAILURE() << where << " names a heading of a file that is not a page";
      } else if (HeadingAnchors(ReadText(target)).count(link.fragment) == 0) {
        ADD_FAILURE() << where << " names a heading the page does not have";
      }
    }
  }
  EXPECT_GT(checked, pages.size()) << "the pages hold hardly any links: is the parser blind?";
}

}  // namespace
}  // namespace torvelin
