// A record's file as lines: read from disk in pieces (its head held, the rest streamed), or from
// text in memory.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "records/record_reading.hpp"

namespace structnum::records {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A blank (as std::isspace has it), a comma or a semicolon; printable ASCII is told apart without
// the call.
bool isSeparator(char c) {
  if (c > ' ' && c < '\x7f') return c == ',' || c == ';';
  return c == ' ' || std::isspace(static_cast<unsigned char>(c));
}

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// The head of a file read from disk: at least this many bytes and lines (or the whole file).
constexpr std::size_t kHeadBytes = 64 * 1024, kHeadLines = 256;
// The bytes a file that can be read only once may hold for each sample the options allow: more
// than the widest value a record writes, its separators and its share of a header.
constexpr std::uint64_t kBytesPerSample = 32;

[[noreturn]] void failUnreadable(const std::filesystem::path& path, const char* what) {
  throw RecordError(RecordErrorReason{RecordErrorKind::unreadable, path, 0, {}, {}},
                    std::string(what) + std::strerror(errno));
}

[[noreturn]] void failBinary(const TextFile& file, std::size_t line) {
  file.fail(line, RecordErrorKind::notText, "holds binary data, not a text record");
}

// What ends the lines of a text: '\n', or '\r' where the text has carriage returns and no '\n'.
char lineEndOf(std::string_view text) {
  return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
             ? '\r'
             : '\n';
}

// The views of the lines of file.text from byte `from` (a line's start) to byte `to`, the last
// one whether or not its line end follows.
void indexLines(TextFile& file, std::size_t from, std::size_t to) {
  const std::string_view text(file.text.data(), to);
  std::size_t at = from;
  while (at < text.size()) file.lines.push_back(nextLine(text, at, file.lineEnd));
}

// Where the text of `file` starts: past a byte-order mark.
std::size_t textStart(const TextFile& file) {
  return file.text.size() >= 3 && std::memcmp(file.text.data(), kByteOrderMark, 3) == 0 ? 3 : 0;
}

// `file` holding `text`, all its lines; a NUL byte fails with its line.
void holdText(TextFile& file, std::vector<char> text) {
  file.text = std::move(text);
  const std::size_t start = textStart(file);
  const std::string_view body(file.text.data() + start, file.text.size() - start);
  if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
    const auto before =
        std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    failBinary(file, static_cast<std::size_t>(before) + 1);
  }
  file.lineEnd = lineEndOf(body);
  indexLines(file, start, file.text.size());
  file.lineCount = file.lines.size();
}

// A file that cannot be read twice (a pipe, a FIFO, a terminal), read once into memory: no more
// than the samples the options allow can take.
TextFile readOnce(const std::filesystem::path& path, std::size_t maxSamples) {
  std::ifstream in(path, std::ios::binary);
  if (!in) failUnreadable(path, "cannot be opened: ");
  const std::uint64_t bound =
      std::min<std::uint64_t>(maxSamples, UINT64_MAX / kBytesPerSample - kHeadBytes) *
          kBytesPerSample +
      kHeadBytes;
  std::vector<char> text;
  while (true) {
    const std::size_t held = text.size();
    text.resize(held + kChunkBytes);
    in.read(text.data() + held, static_cast<std::streamsize>(kChunkBytes));
    if (in.bad()) failUnreadable(path, "cannot be read: ");
    text.resize(held + static_cast<std::size_t>(in.gcount()));
    if (text.size() > bound) {
      TextFile file{path, {}, {}, 0, {}, 0};
      failTooMany(file, 0,
                  "is read as it comes (it cannot be read twice), and holds more than the " +
                      std::to_string(bound) + " bytes that the " + std::to_string(maxSamples) +
                      " samples allowed may take",
                  std::to_string(text.size()));
    }
    if (static_cast<std::size_t>(in.gcount()) < kChunkBytes) break;
  }
  TextFile file{path, {}, {}, 0, {}, 0};
  holdText(file, std::move(text));
  return file;
}

}  // namespace

// The line of `text` from `at` as std::getline reads it (up to `lineEnd`, a '\r' before a '\n'
// dropped), `at` moved past it.
std::string_view nextLine(std::string_view text, std::size_t& at, char lineEnd) {
  const std::size_t stop = std::min(text.find(lineEnd, at), text.size());
  std::string_view line = text.substr(at, stop - at);
  at = std::min(stop + 1, text.size());
  if (lineEnd == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void TextFile::holdAll() {
  if (!rest) return;
  const std::size_t held = text.size();
  text.resize(held + static_cast<std::size_t>(restBytes));
  rest->read(text.data() + held, static_cast<std::streamsize>(restBytes));
  if (static_cast<std::uint64_t>(rest->gcount()) != restBytes) {
    failUnreadable(path, "cannot be read: ");
  }
  rest.reset();
  restBytes = 0;
  lines.clear();
  indexLines(*this, textStart(*this), text.size());
}

// The lines of `text`, as std::getline reads them: split at '\n', a final '\n' ending the last
// line rather than starting an empty one; a '\r' before the '\n' and a UTF-8 byte-order mark
// before the first line are dropped. A text with carriage returns and no '\n' is split at them.
TextFile splitLines(const std::filesystem::path& path, std::string_view text) {
  TextFile file{path, {}, {}, 0, {}, 0};
  holdText(file, std::vector<char>(text.begin(), text.end()));
  return file;
}

TextFile readLines(const std::filesystem::path& path, std::size_t maxSamples) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(status)) {
    throw RecordError(RecordErrorReason{RecordErrorKind::unreadable, path, 0, {}, {}},
                      "is a directory, not a record");
  }
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return readOnce(path, maxSamples);
  }
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) failUnreadable(path, "cannot be opened: ");
  const auto cannotRead = [&] { failUnreadable(path, "cannot be read: "); };
  TextFile file{path, {}, {}, 0, {}, 0};
  // A piece no larger than the file (its size as far as can be told; the pass reads to the end).
  const std::uintmax_t told = std::filesystem::file_size(path, ec);
  std::vector<char> chunk(
      ec ? kChunkBytes : static_cast<std::size_t>(std::min<std::uintmax_t>(told + 1, kChunkBytes)));
  std::uint64_t size = 0, newlines = 0, returns = 0;
  char last = '\n';
  bool bom = false;
  while (true) {
    in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in->gcount());
    if (in->bad()) cannotRead();
    std::string_view piece(chunk.data(), got);
    if (size == 0 && got >= 3 && piece.substr(0, 3) == kByteOrderMark) {
      bom = true;
      piece.remove_prefix(3);
    }
    if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
      const auto before =
          std::count(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
      failBinary(file, static_cast<std::size_t>(newlines) + static_cast<std::size_t>(before) + 1);
    }
    newlines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
    returns += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\r'));
    if (!piece.empty()) last = piece.back();
    size += got;
    if (got < chunk.size()) break;
  }
  file.lineEnd = newlines == 0 && returns > 0 ? '\r' : '\n';
  const std::uint64_t ends = file.lineEnd == '\n' ? newlines : returns;
  const std::uint64_t textBytes = size - (bom ? 3 : 0);
  file.lineCount = static_cast<std::size_t>(ends + (textBytes > 0 && last != file.lineEnd ? 1 : 0));
  // The head: whole lines, at least kHeadBytes and kHeadLines of them where the file has more,
  // read in pieces that grow with it (a long line costs no more than its length). The lines are
  // indexed once the head is complete, the text no longer moving.
  in->clear();
  in->seekg(0);
  if (!*in) cannotRead();
  const std::size_t start = bom ? 3 : 0;
  std::size_t lines = 0, taken = start;  // the complete lines held, and where they end
  bool all = false;
  while (true) {
    const std::size_t held = file.text.size();
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(size - held, std::max<std::size_t>(kHeadBytes, held)));
    file.text.resize(held + want);
    in->read(file.text.data() + held, static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in->gcount()) != want) cannotRead();
    const std::string_view added(file.text.data() + held, want);
    for (std::size_t at = added.find(file.lineEnd); at != std::string_view::npos;
         at = added.find(file.lineEnd, at + 1)) {
      ++lines;
      taken = held + at + 1;
    }
    all = file.text.size() == size;
    if (all || (file.text.size() >= kHeadBytes && lines >= kHeadLines)) break;
  }
  if (all) taken = file.text.size();
  indexLines(file, start, taken);
  if (taken < file.text.size() || file.text.size() < size) {
    // The partial line after the head is the rest's first.
    file.restBytes = size - taken;
    file.text.resize(taken);
    in->clear();
    in->seekg(static_cast<std::streamoff>(taken));
    if (!*in) cannotRead();
    file.rest = std::move(in);
  }
  return file;
}

}  // namespace structnum::records
