// A check that a text is a well-formed XML document, as a conforming parser would accept it:
// UTF-8 throughout, no character XML 1.0 refuses (the C0 controls but tab, line feed and
// carriage return), one root element with every element closed in order, quoted attributes, and
// '&' only in a reference. Enough for the SVG files the tests write; no DTD is read.
#ifndef STRUCTNUM_TESTS_SUPPORT_XML_CHECK_HPP
#define STRUCTNUM_TESTS_SUPPORT_XML_CHECK_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace structnum::testing {

namespace xml_detail {

inline bool nameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == ':' || c == '-' || c == '.';
}

// The error of the characters: not UTF-8, or a character XML 1.0 refuses; empty when none.
inline std::string characterError(std::string_view s) {
  for (std::size_t k = 0; k < s.size();) {
    const auto b = static_cast<unsigned char>(s[k]);
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || k + n > s.size()) return "byte " + std::to_string(k) + " is not UTF-8";
    std::uint32_t code = n == 1 ? b : b & (0x7Fu >> n);
    for (std::size_t i = 1; i < n; ++i) {
      const auto c = static_cast<unsigned char>(s[k + i]);
      if ((c & 0xC0u) != 0x80u) return "byte " + std::to_string(k) + " is not UTF-8";
      code = (code << 6) | (c & 0x3Fu);
    }
    if ((code < 0x20 && code != 0x9 && code != 0xA && code != 0xD) || code == 0xFFFE ||
        code == 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return "character " + std::to_string(code) + " at byte " + std::to_string(k) +
             " is not allowed in XML";
    }
    k += n;
  }
  return {};
}

// The error of '&' in character data or an attribute value: each begins a reference.
inline std::string referenceError(std::string_view s, std::size_t offset) {
  for (std::size_t k = s.find('&'); k != std::string_view::npos; k = s.find('&', k + 1)) {
    const std::size_t end = s.find(';', k);
    const std::string_view ref =
        end == std::string_view::npos ? s.substr(k) : s.substr(k + 1, end - k - 1);
    const bool named = ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos";
    const bool numeric =
        ref.size() > 1 && ref[0] == '#' &&
        ref.find_first_not_of(ref[1] == 'x' ? "0123456789abcdefABCDEF" : "0123456789",
                              ref[1] == 'x' ? 2 : 1) == std::string_view::npos;
    if (end == std::string_view::npos || !(named || numeric)) {
      return "'&' at byte " + std::to_string(offset + k) + " begins no reference";
    }
  }
  return {};
}

}  // namespace xml_detail

// Empty when `xml` is a well-formed document; else what is wrong, and where.
inline std::string xmlError(std::string_view xml) {
  using namespace xml_detail;
  if (std::string e = characterError(xml); !e.empty()) return e;
  std::vector<std::string_view> open;
  bool rootSeen = false;
  std::size_t k = 0;
  while (k < xml.size()) {
    const std::size_t lt = xml.find('<', k);
    const std::string_view data = xml.substr(k, lt == std::string_view::npos ? lt : lt - k);
    if (open.empty() && data.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      return "text outside the root element at byte " + std::to_string(k);
    }
    if (std::string e = referenceError(data, k); !e.empty()) return e;
    if (lt == std::string_view::npos) break;
    if (xml.substr(lt, 4) == "<!--") {
      const std::size_t end = xml.find("-->", lt + 4);
      if (end == std::string_view::npos) return "unterminated comment";
      k = end + 3;
      continue;
    }
    if (xml.substr(lt, 2) == "<?") {
      const std::size_t end = xml.find("?>", lt + 2);
      if (end == std::string_view::npos) return "unterminated processing instruction";
      k = end + 2;
      continue;
    }
    const bool closing = xml.substr(lt, 2) == "</";
    std::size_t p = lt + (closing ? 2 : 1);
    const std::size_t nameStart = p;
    while (p < xml.size() && nameChar(xml[p])) ++p;
    const std::string_view name = xml.substr(nameStart, p - nameStart);
    if (name.empty()) return "a tag without a name at byte " + std::to_string(lt);
    const auto blanks = [&] {
      while (p < xml.size() &&
             (xml[p] == ' ' || xml[p] == '\t' || xml[p] == '\n' || xml[p] == '\r'))
        ++p;
    };
    if (closing) {
      blanks();
      if (p >= xml.size() || xml[p] != '>')
        return "</" + std::string(name) + " is not closed by '>'";
      if (open.empty() || open.back() != name) {
        return "</" + std::string(name) + "> closes " +
               (open.empty() ? std::string("nothing") : "<" + std::string(open.back()) + ">");
      }
      open.pop_back();
      k = p + 1;
      continue;
    }
    if (open.empty() && rootSeen) return "a second root element <" + std::string(name) + ">";
    std::vector<std::string_view> attributes;
    for (;;) {
      const std::size_t before = p;
      blanks();
      if (p >= xml.size()) return "unterminated tag <" + std::string(name) + ">";
      if (xml[p] == '>' || xml.substr(p, 2) == "/>") break;
      if (p == before) return "no blank before an attribute of <" + std::string(name) + ">";
      const std::size_t a = p;
      while (p < xml.size() && nameChar(xml[p])) ++p;
      const std::string_view attribute = xml.substr(a, p - a);
      if (attribute.empty()) return "a bad attribute in <" + std::string(name) + ">";
      for (const std::string_view seen : attributes) {
        if (seen == attribute) return "attribute " + std::string(attribute) + " given twice";
      }
      attributes.push_back(attribute);
      blanks();
      if (p >= xml.size() || xml[p] != '=')
        return "attribute " + std::string(attribute) + " has no value";
      ++p;
      blanks();
      if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\'')) {
        return "attribute " + std::string(attribute) + " is not quoted";
      }
      const char quote = xml[p];
      const std::size_t end = xml.find(quote, p + 1);
      if (end == std::string_view::npos) return "unterminated attribute " + std::string(attribute);
      const std::string_view value = xml.substr(p + 1, end - p - 1);
      if (value.find('<') != std::string_view::npos)
        return "'<' in attribute " + std::string(attribute);
      if (std::string e = referenceError(value, p + 1); !e.empty()) return e;
      p = end + 1;
    }
    rootSeen = true;
    if (xml[p] == '/') {
      k = p + 2;
    } else {
      open.push_back(name);
      k = p + 1;
    }
  }
  if (!open.empty()) return "<" + std::string(open.back()) + "> is not closed";
  if (!rootSeen) return "no root element";
  return {};
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_SUPPORT_XML_CHECK_HPP
