// The tool's room (cli): what `structnum serve` may answer, decided apart from the sockets: the
// file a request's target names under the served folder (or none), and each file's media type.
#ifndef STRUCTNUM_CLI_SERVE_PATHS_HPP
#define STRUCTNUM_CLI_SERVE_PATHS_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace structnum::cli {

// The relative path a request target names ("/a/b.js?x=1" -> "a/b.js", "/" -> "index.html",
// "/dir/" -> "dir/index.html"), after percent-decoding; nothing for a target that is not an
// absolute path, for a bad or NUL escape, a backslash, an empty segment, or a segment that is
// "." or "..", or starts with a dot (hidden files), whether written plainly or encoded.
std::optional<std::string> requestedPath(std::string_view target);

// The regular file `relative` (from requestedPath) names under `root`, or nothing when no
// component of the path below root is a symbolic link, nothing escapes root and the file exists
// and is regular. `root` is canonical (the served folder, resolved once).
std::optional<std::filesystem::path> servedFile(const std::filesystem::path& root,
                                                const std::string& relative);

// The media type of a file by its extension (application/wasm for .wasm, text/javascript for
// .js and .mjs, ...; application/octet-stream for the rest).
std::string_view mediaType(const std::filesystem::path& file);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_SERVE_PATHS_HPP
