// The tool's outputs: where each goes (symbolic links and descriptor paths resolved), the checks
// made before anything is computed, exclusive temporary files renamed into place, and direct,
// checked writes to streams. POSIX calls on Unix; the C runtime and Win32 on Windows.
#include "output.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

std::string errorText(int error) { return std::strerror(error); }

// An unused-looking name beside `target` for its temporary: hidden, the target's name, random
// letters. The exclusive creation, not the name, is what keeps the file ours.
fs::path temporaryName(const fs::path& target) {
  static std::mt19937_64 random = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = "." + target.filename().string().substr(0, 200) + ".";
  for (int k = 0; k < 10; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
  return target.parent_path() / name;
}

#if !defined(_WIN32)

using Stat = struct stat;

// Writes all of the text to the descriptor, through interrupted and partial writes; waits where
// the descriptor is non-blocking. Returns 0 or the errno of the write that failed.
int writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return errno;
  }
  return 0;
}

// The directory in which `path` lies, its symbolic links resolved.
std::string realDirectory(const fs::path& path, int& error) {
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  char* real = ::realpath(parent.c_str(), nullptr);
  if (real == nullptr) {
    error = errno;
    return {};
  }
  std::string dir = real;
  std::free(real);
  return dir;
}

// The descriptor that a directory and name such as /proc/<this process>/fd and 1 (where
// /dev/stdout and /dev/fd/1 lead) stand for, or -1.
int descriptorOf(const std::string& dir, const std::string& name) {
  if (name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const std::string self = "/proc/" + std::to_string(::getpid());
  const bool own = dir == self + "/fd" || (dir.rfind(self + "/task/", 0) == 0 && dir.size() > 3 &&
                                           dir.substr(dir.size() - 3) == "/fd");
  return own ? std::stoi(name) : -1;
}

#endif

}  // namespace

OutputFiles::~OutputFiles() {
  for (const Output& o : outputs_) {
    if (o.temporary.empty()) continue;
    std::error_code ec;
    fs::remove(o.temporary, ec);
  }
}

std::string OutputFiles::describe(const Output& o) const {
  return o.given.empty() ? o.what : o.given + " (" + o.what + ")";
}

std::size_t OutputFiles::append(Output n) {
  for (const Output& o : outputs_) {
    bool same =
        o.kind == Output::Kind::file && n.kind == Output::Kind::file && o.target == n.target;
    // A stream may be the file of another output (standard output redirected to it); a
    // character device (a terminal, the null device) may take several outputs.
    if (o.kind == Output::Kind::stream || n.kind == Output::Kind::stream) {
      same = same || (o.identified && n.identified && o.device == n.device && o.inode == n.inode &&
                      !o.characterDevice);
      same = same || (!o.identified && o.descriptor >= 0 && o.descriptor == n.descriptor);
    }
    if (same) {
      throw InputError(describe(o) + " and " + describe(n) +
                       " are one file; give each output a name of its own");
    }
  }
  outputs_.push_back(std::move(n));
  return outputs_.size() - 1;
}

#if !defined(_WIN32)

namespace {

void identify(const Stat& st,
              bool& identified,
              std::uint64_t& device,
              std::uint64_t& inode,
              bool& characterDevice) {
  identified = true;
  device = static_cast<std::uint64_t>(st.st_dev);
  inode = static_cast<std::uint64_t>(st.st_ino);
  characterDevice = S_ISCHR(st.st_mode);
}

}  // namespace

std::size_t OutputFiles::reserve(const std::string& path, const std::string& what) {
  Output o;
  o.given = path;
  o.what = what;
  std::string current = path;
  // Follows symbolic links one at a time (as the kernel would), so that a link's target is what
  // is replaced and a path through /proc/self/fd is recognised as the descriptor it names.
  for (int links = 0; links < 40; ++links) {
    const fs::path p(current);
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") {
      throw InputError(path + ": is a directory");
    }
    int error = 0;
    const std::string dir = realDirectory(p, error);
    if (dir.empty()) {
      throw InputError(path + ": cannot be written: the directory " +
                       (p.parent_path().empty() ? std::string(".") : p.parent_path().string()) +
                       ": " + errorText(error));
    }
    const int fd = descriptorOf(dir, name);
    if (fd >= 0) {
      Stat st{};
      if (::fstat(fd, &st) != 0) {
        throw InputError(path + ": descriptor " + std::to_string(fd) + " is not open");
      }
      o.kind = Output::Kind::stream;
      o.descriptor = fd;
      identify(st, o.identified, o.device, o.inode, o.characterDevice);
      return append(std::move(o));
    }
    const std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    Stat st{};
    if (::lstat(full.c_str(), &st) != 0) {
      if (errno == ENOENT && links > 0) {
        throw InputError(path + ": is a symbolic link to " + full +
                         ", which does not exist; give the file itself");
      }
      if (errno != ENOENT) throw InputError(path + ": cannot be written: " + errorText(errno));
      o.target = full;
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string link(PATH_MAX, '\0');
      const ssize_t n = ::readlink(full.c_str(), link.data(), link.size());
      if (n < 0) throw InputError(path + ": cannot be read: " + errorText(errno));
      link.resize(static_cast<std::size_t>(n));
      current = !link.empty() && link.front() == '/' ? link : dir + "/" + link;
      continue;
    }
    if (S_ISDIR(st.st_mode)) throw InputError(path + ": is a directory");
    if (!S_ISREG(st.st_mode)) {
      if (::access(full.c_str(), W_OK) != 0) {
        throw InputError(path + ": cannot be written: " + errorText(errno));
      }
      o.kind = Output::Kind::stream;
      o.target = full;
      identify(st, o.identified, o.device, o.inode, o.characterDevice);
      return append(std::move(o));
    }
    o.target = full;
    o.exists = true;
    o.mode = static_cast<unsigned>(st.st_mode & 0777);
    o.owner = static_cast<long>(st.st_uid);
    o.group = static_cast<long>(st.st_gid);
    identify(st, o.identified, o.device, o.inode, o.characterDevice);
    // Read-only by its bits too, so that a file protected against writing is not replaced by a
    // process that could write it anyway (one run by root).
    if (!force_ && ((o.mode & 0222) == 0 || ::access(full.c_str(), W_OK) != 0)) {
      throw InputError(path + ": is read-only; give --force to replace it");
    }
    break;
  }
  if (o.target.empty()) throw InputError(path + ": too many levels of symbolic links");
  const fs::path dir = o.target.parent_path();
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    throw InputError(path + ": cannot be written: the directory " + dir.string() + ": " +
                     errorText(errno));
  }
  return append(std::move(o));
}

std::size_t OutputFiles::reserveStandardOutput() {
  Output o;
  o.kind = Output::Kind::stream;
  o.what = "standard output";
  o.descriptor = STDOUT_FILENO;
  Stat st{};
  if (::fstat(STDOUT_FILENO, &st) == 0) {
    identify(st, o.identified, o.device, o.inode, o.characterDevice);
  }
  return append(std::move(o));
}

void OutputFiles::commit() {
  for (const Output& o : outputs_) {
    if (!o.ready) throw std::logic_error(describe(o) + ": committed without its contents");
  }
  const auto fail = [](const Output& o, int error) {
    throw std::runtime_error((o.given.empty() ? o.what : o.given) +
                             ": cannot be written: " + errorText(error));
  };
  // The files, each complete on disk under its temporary name.
  for (Output& o : outputs_) {
    if (o.kind != Output::Kind::file) continue;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const fs::path name = temporaryName(o.target);
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  o.exists ? 0600 : 0666);
      if (fd >= 0) o.temporary = name;
      if (fd < 0 && errno != EEXIST) fail(o, errno);
    }
    if (fd < 0) fail(o, EEXIST);
    int error = writeAll(fd, o.contents);
    if (error == 0 && o.exists) {
      // Keeps the owner and group where the process may (root, or a group it belongs to);
      // elsewhere the new file is the process's, as any new file.
      if (::fchown(fd, static_cast<uid_t>(o.owner), static_cast<gid_t>(o.group)) != 0 &&
          ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(o.group)) != 0) {
      }
      if (::fchmod(fd, static_cast<mode_t>(o.mode)) != 0) error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(o, error);
  }
  // The streams, standard output last; the first that fails ends the run before any file appears.
  std::vector<const Output*> streams;
  for (const Output& o : outputs_) {
    if (o.kind == Output::Kind::stream && o.descriptor != STDOUT_FILENO) streams.push_back(&o);
  }
  for (const Output& o : outputs_) {
    if (o.kind == Output::Kind::stream && o.descriptor == STDOUT_FILENO) streams.push_back(&o);
  }
  for (const Output* s : streams) {
    const Output& o = *s;
    if (o.descriptor >= 0) {
      if (o.descriptor == STDOUT_FILENO) {
        std::cout.flush();
        std::fflush(stdout);
      }
      if (const int error = writeAll(o.descriptor, o.contents); error != 0) fail(o, error);
      // Closing a duplicate reports what the file system defers to the close, as closing the
      // descriptor itself would, and leaves the descriptor open.
      const int copy = ::dup(o.descriptor);
      if (copy >= 0 && ::close(copy) != 0 && errno != EINTR) fail(o, errno);
      continue;
    }
    const int fd = ::open(o.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(o, errno);
    Stat st{};
    if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_dev) != o.device ||
        static_cast<std::uint64_t>(st.st_ino) != o.inode) {
      ::close(fd);
      throw std::runtime_error(o.given + ": was replaced while the tool ran");
    }
    int error = writeAll(fd, o.contents);
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) fail(o, error);
  }
  // Everything is written: the files take their names.
  for (Output& o : outputs_) {
    if (o.kind != Output::Kind::file) continue;
    if (::rename(o.temporary.c_str(), o.target.c_str()) != 0) {
      throw std::runtime_error(o.given + ": cannot be renamed into place: " + errorText(errno));
    }
    o.temporary.clear();
  }
  outputs_.clear();
}

void prepareStandardStreams() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  // A file size limit makes the write fail with EFBIG, which the outputs report and clean up
  // after, rather than end the process and leave a temporary behind.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

#else  // Windows: the C runtime's exclusive creation, MoveFileExW to replace.

namespace {

int writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t chunk = std::min<std::size_t>(text.size() - done, 1u << 30);
    const int n = ::_write(fd, text.data() + done, static_cast<unsigned>(chunk));
    if (n < 0) return errno;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string windowsError(DWORD code) {
  return std::system_category().message(static_cast<int>(code));
}

}  // namespace

std::size_t OutputFiles::reserve(const std::string& path, const std::string& what) {
  Output o;
  o.given = path;
  o.what = what;
  std::error_code ec;
  const fs::path p(path);
  const fs::file_status status = fs::status(p, ec);
  if (fs::is_directory(status)) throw InputError(path + ": is a directory");
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    o.kind = Output::Kind::stream;
    o.target = p;
    return append(std::move(o));
  }
  o.target = fs::weakly_canonical(fs::absolute(p, ec), ec);
  if (ec || o.target.filename().empty()) throw InputError(path + ": is not a file name");
  if (!fs::is_directory(o.target.parent_path(), ec)) {
    throw InputError(path + ": cannot be written: the directory " +
                     o.target.parent_path().string() + " does not exist");
  }
  if (fs::is_regular_file(status)) {
    o.exists = true;
    o.mode = static_cast<unsigned>(status.permissions() & fs::perms::mask);
    if (!force_ && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
      throw InputError(path + ": is read-only; give --force to replace it");
    }
  }
  return append(std::move(o));
}

std::size_t OutputFiles::reserveStandardOutput() {
  Output o;
  o.kind = Output::Kind::stream;
  o.what = "standard output";
  o.descriptor = 1;
  return append(std::move(o));
}

void OutputFiles::commit() {
  for (const Output& o : outputs_) {
    if (!o.ready) throw std::logic_error(describe(o) + ": committed without its contents");
  }
  const auto fail = [](const Output& o, const std::string& reason) {
    throw std::runtime_error((o.given.empty() ? o.what : o.given) +
                             ": cannot be written: " + reason);
  };
  for (Output& o : outputs_) {
    if (o.kind != Output::Kind::file) continue;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      const fs::path name = temporaryName(o.target);
      const errno_t e =
          ::_wsopen_s(&fd, name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                      _SH_DENYWR, _S_IREAD | _S_IWRITE);
      if (e == 0) o.temporary = name;
      if (e != 0 && e != EEXIST) fail(o, errorText(e));
      if (e != 0) fd = -1;
    }
    if (fd < 0) fail(o, errorText(EEXIST));
    int error = writeAll(fd, o.contents);
    if (error == 0 && ::_commit(fd) != 0) error = errno;
    if (::_close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(o, errorText(error));
    if (o.exists) {
      std::error_code ec;
      fs::permissions(o.temporary, static_cast<fs::perms>(o.mode), ec);
    }
  }
  std::vector<const Output*> streams;
  for (const Output& o : outputs_) {
    if (o.kind == Output::Kind::stream && o.descriptor != 1) streams.push_back(&o);
  }
  for (const Output& o : outputs_) {
    if (o.kind == Output::Kind::stream && o.descriptor == 1) streams.push_back(&o);
  }
  for (const Output* s : streams) {
    const Output& o = *s;
    if (o.descriptor >= 0) {
      std::cout.flush();
      std::fflush(stdout);
      if (const int error = writeAll(o.descriptor, o.contents); error != 0) {
        fail(o, errorText(error));
      }
      continue;
    }
    int fd = -1;
    if (const errno_t e = ::_wsopen_s(&fd, o.target.c_str(), _O_WRONLY | _O_BINARY, _SH_DENYNO, 0);
        e != 0) {
      fail(o, errorText(e));
    }
    int error = writeAll(fd, o.contents);
    if (::_close(fd) != 0 && error == 0) error = errno;
    if (error != 0) fail(o, errorText(error));
  }
  for (Output& o : outputs_) {
    if (o.kind != Output::Kind::file) continue;
    if (o.exists && (static_cast<fs::perms>(o.mode) & fs::perms::owner_write) == fs::perms::none) {
      // A read-only file (replaced under --force) cannot be the target of a move.
      std::error_code ec;
      fs::permissions(o.target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (!::MoveFileExW(o.temporary.c_str(), o.target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw std::runtime_error(o.given +
                               ": cannot be renamed into place: " + windowsError(::GetLastError()));
    }
    o.temporary.clear();
  }
  outputs_.clear();
}

void prepareStandardStreams() noexcept {}

#endif

std::size_t OutputFiles::reserveOut(const std::string& out) {
  return out.empty() || out == "-" ? reserveStandardOutput() : reserve(out, "--out");
}

void OutputFiles::set(std::size_t output, std::string contents) {
  outputs_.at(output).contents = std::move(contents);
  outputs_.at(output).ready = true;
}

void OutputFiles::add(const std::string& path, const std::string& contents) {
  set(reserve(path, "output"), contents);
}

namespace {

// Whether two paths name one file: both existing, the same device and inode; else the same
// normalised absolute path.
bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  const fs::file_status sa = fs::status(a, ea), sb = fs::status(b, eb);
  if (fs::is_character_file(sa) || fs::is_character_file(sb)) return false;
  if (fs::exists(sa) && fs::exists(sb)) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  if (fs::exists(sa) != fs::exists(sb)) return false;
  std::error_code ec;
  const fs::path na = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path nb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return na.lexically_normal() == nb.lexically_normal();
}

}  // namespace

void refuseOutputsOverInputs(const std::vector<NamedOutput>& outputs,
                             const std::vector<std::string>& inputs) {
  for (const NamedOutput& o : outputs) {
    if (o.path.empty() || o.path == "-") continue;
    for (const std::string& input : inputs) {
      if (input.empty() || !sameFile(o.path, input)) continue;
      throw InputError(o.what + " " + o.path + (o.path == input ? "" : " (" + input + ")") +
                       " is an input of the run; the output would replace it: give the output a "
                       "name of its own");
    }
  }
}

void writeOutput(const std::string& path, const std::string& text, bool force) {
  OutputFiles files(force);
  files.set(files.reserveOut(path), text);
  files.commit();
}

bool closeStandardOutput() noexcept {
  std::cout.flush();
  int error = 0;
  if (std::cout.bad() || std::ferror(stdout) != 0) error = errno != 0 ? errno : EIO;
  if (std::fflush(stdout) != 0 && error == 0) error = errno;
  // With nothing pending, a descriptor that was never open is no failure; anything else that the
  // close reports is.
  if (std::fclose(stdout) != 0 && error == 0 && errno != EBADF) error = errno;
  errno = error;
  return error == 0;
}

}  // namespace structnum::cli
