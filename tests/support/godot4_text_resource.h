#pragma once
// A parser of Godot 4's text resource format (format 3): section headers
// `[tag key=value ...]`, then `key = value` lines whose values are Variants
// written as text (numbers, booleans, "strings", &"StringNames",
// constructors such as Rect2(...) and ExtResource("id"), [arrays] and
// {"dictionaries": ...}). Throws std::runtime_error on what the format does
// not allow. No Godot 4 runs here; this is what holds resources to the format.
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace torvelin::testing::godot4 {

struct DictionaryEntry;

struct Value {
  enum class Kind { Number, Bool, String, StringName, Call, Array, Dictionary } kind;
  std::string text;  // the number as written, the string, or the constructor's name
  bool isFloat = false;
  std::vector<Value> items;              // arguments or elements
  std::vector<DictionaryEntry> entries;  // a dictionary's, in order
};

// A dictionary's key and value; not a std::pair, which cannot hold the
// Value it is part of while Value is still incomplete.
struct DictionaryEntry {
  std::string key;
  Value value;
};

struct Section {
  std::string tag;
  std::map<std::string, Value> attributes;
  std::vector<std::pair<std::string, Value>> properties;
};

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  std::vector<Section> Sections() {
    std::vector<Section> sections;
    for (SkipSpace(); at_ < text_.size(); SkipSpace()) {
      if (text_[at_] == '[') {
        sections.push_back(Header());
      } else {
        if (sections.empty()) Fail("a property before any section");
        const std::string key = Identifier();
        SkipSpace();
        Expect('=');
        sections.back().properties.emplace_back(key, Parse());
      }
    }
    return sections;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(what + " at byte " + std::to_string(at_));
  }
  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  void Expect(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c) Fail(std::string("expected ") + c);
    ++at_;
  }
  bool Next(char c) {
    SkipSpace();
    return at_ < text_.size() && text_[at_] == c;
  }
  std::string Identifier() {
    SkipSpace();
    const size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '_' || text_[at_] == '/')) {
      ++at_;
    }
    if (at_ == start) Fail("expected a name");
    return text_.substr(start, at_ - start);
  }
  Section Header() {
    Expect('[');
    Section section;
    section.tag = Identifier();
    while (!Next(']')) {
      const std::string key = Identifier();
      if (text_[at_] != '=') Fail("expected = right after " + key);
      ++at_;
      section.attributes[key] = Parse();
    }
    Expect(']');
    // A header ends its line.
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    if (at_ < text_.size() && text_[at_] != '\n') Fail("text after a header");
    return section;
  }
  std::string QuotedString() {
    Expect('"');
    std::string out;
    while (true) {
      if (at_ >= text_.size()) Fail("an unterminated string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c == '\\') {
        if (at_ >= text_.size()) Fail("an unterminated escape");
        const char e = text_[at_++];
        if (e != '"' && e != '\\') Fail("an unexpected escape");
        out += e;
      } else {
        out += c;
      }
    }
  }
  Value Parse() {
    SkipSpace();
    if (at_ >= text_.size()) Fail("expected a value");
    const char c = text_[at_];
    Value value{};
    if (c == '"') {
      value.kind = Value::Kind::String;
      value.text = QuotedString();
    } else if (c == '&') {
      ++at_;
      value.kind = Value::Kind::StringName;
      value.text = QuotedString();
    } else if (c == '[') {
      ++at_;
      value.kind = Value::Kind::Array;
      for (bool first = true; !Next(']'); first = false) {
        if (!first) Expect(',');
        value.items.push_back(Parse());
      }
      Expect(']');
    } else if (c == '{') {
      ++at_;
      value.kind = Value::Kind::Dictionary;
      for (bool first = true; !Next('}'); first = false) {
        if (!first) Expect(',');
        SkipSpace();
        const std::string key = QuotedString();
        Expect(':');
        value.entries.push_back({key, Parse()});
      }
      Expect('}');
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      const size_t start = at_++;
      while (at_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.')) {
        ++at_;
      }
      value.kind = Value::Kind::Number;
      value.text = text_.substr(start, at_ - start);
      value.isFloat = value.text.find('.') != std::string::npos;
    } else {
      const std::string name = Identifier();
      if (name == "true" || name == "false") {
        value.kind = Value::Kind::Bool;
        value.text = name;
      } else {
        value.kind = Value::Kind::Call;
        value.text = name;
        if (text_[at_] != '(') Fail("expected ( right after " + name);
        ++at_;
        for (bool first = true; !Next(')'); first = false) {
          if (!first) Expect(',');
          value.items.push_back(Parse());
        }
        Expect(')');
      }
    }
    return value;
  }

  const std::string& text_;
  size_t at_ = 0;
};

inline const Value& Property(const Section& section, const std::string& key) {
  for (const auto& [name, value] : section.properties) {
    if (name == key) return value;
  }
  throw std::runtime_error(section.tag + " lacks " + key);
}

inline const Value& Entry(const Value& dictionary, const std::string& key) {
  for (const auto& [name, value] : dictionary.entries) {
    if (name == key) return value;
  }
  throw std::runtime_error("the dictionary lacks " + key);
}

inline std::string KeysOf(const Value& dictionary) {
  std::string keys;
  for (const auto& entry : dictionary.entries) keys += entry.key + ",";
  return keys;
}

}  // namespace torvelin::testing::godot4
