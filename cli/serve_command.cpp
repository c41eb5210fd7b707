// `structnum serve`: the web application's files over HTTP/1.1 to a browser on this machine (by
// default only on the loopback address), one request a connection, GET and HEAD only, and only
// the files under the served folder (serve_paths.*). A server for one user's browser, not for a
// network: it answers one connection at a time.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "commands.hpp"
#include "common.hpp"
#include "serve_paths.hpp"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define STRUCTNUM_SERVE 1
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#endif

namespace structnum::cli {

namespace fs = std::filesystem;

namespace {

struct ServeOptions {
  int port = 8180;
  std::string root;
  std::string bind = "127.0.0.1";
};

#if STRUCTNUM_SERVE

// The application's folder beside the tool: in a build tree web/app beside cli/, installed
// share/structnum/web beside bin/.
std::optional<fs::path> appBesideTool() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path base = exe.parent_path().parent_path();
  for (const fs::path& candidate : {base / "web" / "app", base / "share" / "structnum" / "web"}) {
    if (fs::is_regular_file(candidate / "index.html", ec)) return candidate;
  }
  return std::nullopt;
}

void sendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the browser went away: nothing to tell it
    done += static_cast<std::size_t>(n);
  }
}

std::string response(int status,
                     std::string_view reason,
                     std::string_view type,
                     std::size_t length) {
  std::ostringstream head;
  head << "HTTP/1.1 " << status << ' ' << reason << "\r\n"
       << "Content-Type: " << type << "\r\n"
       << "Content-Length: " << length << "\r\n"
       << "Cache-Control: no-cache\r\n"
       << "X-Content-Type-Options: nosniff\r\n"
       << "Referrer-Policy: no-referrer\r\n"
       << "Cross-Origin-Opener-Policy: same-origin\r\n"
       // The page's own rule, for its worker too (a worker takes the policy of its script's
       // response): scripts, the module and connections from this server alone.
       << "Content-Security-Policy: default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
          "worker-src 'self'; connect-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
          "base-uri 'none'; form-action 'none'\r\n"
       << "Connection: close\r\n\r\n";
  return head.str();
}

int sendError(int fd, int status, std::string_view reason, bool head) {
  const std::string body = std::to_string(status) + " " + std::string(reason) + "\n";
  sendAll(fd, response(status, reason, "text/plain; charset=utf-8", body.size()) +
                  (head ? std::string() : body));
  return status;
}

// One request read (its head, at most 16 KiB, within 10 s) and answered; its line and status
// logged on standard error.
int answerRequest(int fd, const fs::path& root, std::string& line);

void answer(int fd, const fs::path& root) {
  std::string line;
  const int status = answerRequest(fd, root, line);
  if (status != 0) {
    for (char& c : line) {
      if (c < 0x20 || c > 0x7e || c == '"') c = '?';
    }
    std::fprintf(stderr, "structnum serve: \"%s\" %d\n", line.c_str(), status);
    std::fflush(stderr);
  }
}

int answerRequest(int fd, const fs::path& root, std::string& line) {
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (request.size() > 16384) return sendError(fd, 431, "Request Header Fields Too Large", false);
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  line = request.substr(0, std::min<std::size_t>(request.find("\r\n"), 200));
  const std::size_t a = line.find(' '), b = line.rfind(' ');
  if (a == std::string::npos || b == a || !line.substr(b + 1).starts_with("HTTP/1.")) {
    return sendError(fd, 400, "Bad Request", false);
  }
  const std::string method = line.substr(0, a), target = line.substr(a + 1, b - a - 1);
  const bool head = method == "HEAD";
  if (method != "GET" && !head) return sendError(fd, 405, "Method Not Allowed", false);
  const std::optional<std::string> relative = requestedPath(target);
  if (!relative) return sendError(fd, 403, "Forbidden", head);
  const std::optional<fs::path> file = servedFile(root, *relative);
  if (!file) return sendError(fd, 404, "Not Found", head);
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  if (!in && !in.eof()) return sendError(fd, 500, "Internal Server Error", head);
  const std::string contents = body.str();
  sendAll(fd, response(200, "OK", mediaType(*file), contents.size()) +
                  (head ? std::string() : contents));
  return 200;
}

// The listening socket on `bind`:`port` (a numeric IPv4 or IPv6 address).
int listenOn(const std::string& bind, int port) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(bind.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
      found == nullptr) {
    throw InputError("--bind: '" + bind + "' is not a numeric IPv4 or IPv6 address");
  }
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
  const int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (fd < 0) throw std::runtime_error(std::string("serve: socket: ") + std::strerror(errno));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::runtime_error("serve: cannot listen on " + bind + " port " + std::to_string(port) +
                             ": " + std::strerror(error));
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

void runServe(const ServeOptions& o) {
  if (o.port < 0 || o.port > 65535) {
    throw InputError("--port: " + std::to_string(o.port) + " is not a port (0 to 65535)");
  }
  fs::path root;
  if (o.root.empty()) {
    const std::optional<fs::path> app = appBesideTool();
    if (!app) {
      throw InputError(
          "serve: no web application beside the tool; build it (cmake --build BUILD --target "
          "web) or give --root DIR");
    }
    root = *app;
  } else {
    root = o.root;
  }
  std::error_code ec;
  root = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root)) {
    throw InputError("--root: " + o.root + " is not a folder");
  }
  const int listener = listenOn(o.bind, o.port);
  const std::string host = o.bind.find(':') != std::string::npos ? "[" + o.bind + "]" : o.bind;
  std::fprintf(stderr, "structnum: serving %s at http://%s:%d/ (Ctrl-C stops)\n",
               root.string().c_str(), host.c_str(), boundPort(listener));
  std::fflush(stderr);
  while (true) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      const int error = errno;
      ::close(listener);
      throw std::runtime_error(std::string("serve: accept: ") + std::strerror(error));
    }
    answer(fd, root);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }
}

#else

void runServe(const ServeOptions&) {
  throw std::runtime_error("serve: not available in this build (it needs POSIX sockets)");
}

#endif

}  // namespace

void addServeCommand(CLI::App& app) {
  auto o = std::make_shared<ServeOptions>();
  CLI::App* cmd = app.add_subcommand(
      "serve",
      "Serve the web application to a browser on this machine (http://127.0.0.1:8180/ by "
      "default): only its files, GET and HEAD, one connection at a time; Ctrl-C stops.");
  cmd->add_option("--port", o->port, "TCP port (0: any free port, printed)")->capture_default_str();
  cmd->add_option("--root", o->root,
                  "Folder to serve (default: the application built or installed beside the tool)");
  cmd->add_option("--bind", o->bind,
                  "Numeric address to listen on; another than loopback opens the files to the "
                  "network")
      ->capture_default_str();
  cmd->callback([o] { runServe(*o); });
}

}  // namespace structnum::cli
