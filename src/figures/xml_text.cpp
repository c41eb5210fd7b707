// Texts as XML character data: whatever bytes a record's title or a label holds, the document
// stays well-formed.
#include <cstdint>
#include <string>
#include <string_view>

#include "figure_layout.hpp"

namespace structnum::figures {

namespace {

// The length of the well-formed UTF-8 sequence at s[k] and its code point, or 0 when the byte
// there begins none (overlong forms and surrogates are not well-formed).
std::size_t utf8Sequence(std::string_view s, std::size_t k, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(k);
  std::size_t n = 0;
  std::uint32_t least = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    code = b & 0x1Fu;
    least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    code = b & 0x0Fu;
    least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    code = b & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  if (k + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char c = byte(k + i);
    if ((c & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (c & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    std::uint32_t code = 0;
    std::size_t n = utf8Sequence(text, k, code);
    if (n == 0) {
      code = static_cast<unsigned char>(text[k]);  // Latin-1
      n = 1;
    }
    k += n;
    switch (code) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(code);
        continue;
      default:
        break;
    }
    // The C0 and C1 controls, DEL and the two non-characters XML refuses.
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF) {
      continue;
    }
    appendUtf8(out, code);
  }
  return out;
}

}  // namespace structnum::figures
