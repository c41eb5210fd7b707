// Starts the structnum tool for the end-to-end tests, in a working folder, with its standard
// output and standard error in files, and returns its exit code. The arguments are written as for
// a POSIX shell: words separated by spaces, a word with spaces in single quotes. On POSIX systems
// the shell runs them; on Windows (also under Wine, where the test program is itself a Windows
// program) the tool is started directly with CreateProcess, the single-quoted words given in
// double quotes, as the C runtime splits a command line.
#ifndef STRUCTNUM_TESTS_CLI_RUN_TOOL_HPP
#define STRUCTNUM_TESTS_CLI_RUN_TOOL_HPP

#include <filesystem>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace structnum::testing {

#if defined(_WIN32)

// The command-line words of `args` with Windows quoting: single quotes become double quotes.
// The quoted words are file paths, which hold neither quotes nor a trailing backslash.
inline std::wstring windowsArguments(const std::string& args) {
  std::wstring line;
  for (const char c : args) line += c == '\'' ? L'"' : static_cast<wchar_t>(c);
  return line;
}

inline int runTool(const std::filesystem::path& tool,
                   const std::string& args,
                   const std::filesystem::path& dir,
                   const std::filesystem::path& out,
                   const std::filesystem::path& err) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&](const std::wstring& name, DWORD access, DWORD disposition) {
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE o = open(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE e = open(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  int code = -1;
  if (in != INVALID_HANDLE_VALUE && o != INVALID_HANDLE_VALUE && e != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = o;
    startup.hStdError = e;
    PROCESS_INFORMATION process{};
    std::wstring line = L"\"" + std::filesystem::path(tool).make_preferred().wstring() + L"\" " +
                        windowsArguments(args);
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       dir.wstring().c_str(), &startup, &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD exitCode = 0;
      if (GetExitCodeProcess(process.hProcess, &exitCode)) code = static_cast<int>(exitCode);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  for (const HANDLE h : {in, o, e})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return code;
}

#else

inline int runTool(const std::filesystem::path& tool,
                   const std::string& args,
                   const std::filesystem::path& dir,
                   const std::filesystem::path& out,
                   const std::filesystem::path& err) {
  const std::string command = "cd '" + dir.string() + "' && '" + tool.string() + "' " + args +
                              " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_CLI_RUN_TOOL_HPP
