// Calls every exported routine the way a host does, looked up by its plain name through
// LoadLibrary and GetProcAddress, and measures how many bytes of arguments it pops on return:
// none for the C convention (the caller pops), four per argument for stdcall. A DLL whose
// convention differs from the host's corrupts the host's stack on every call; this catches it.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "structnum/structnum.h"

// int32_t structnumBytesPopped(const void* fn, void* const* args, int32_t n), C convention: pushes
// the n pointers args[n-1] .. args[0] as a 32-bit caller does, calls fn, and returns how far the
// stack pointer has come back up when fn returns, i.e. the bytes that fn popped. The stack pointer
// is then restored whatever fn did; esi and edi are preserved by the callee in either convention.
__asm__(R"(
    .text
    .globl _structnumBytesPopped
_structnumBytesPopped:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 8(%ebp), %ebx
    movl 12(%ebp), %edx
    movl 16(%ebp), %ecx
    movl %esp, %esi
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%edx,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl %esp, %edi
    call *%ebx
    movl %esp, %eax
    subl %edi, %eax
    movl %esi, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");
extern "C" std::int32_t structnumBytesPopped(const void* fn, void* const* args, std::int32_t n);

namespace {

// The parameter count of a routine, read from its declaration in the header (never called).
template <class... Args>
std::integral_constant<int, sizeof...(Args)> parameterCount(
    void(STRUCTNUM_CALL*)(Args...) noexcept);

struct Routine {
  const char* name;
  int parameters;
};

void PrintTo(const Routine& r, std::ostream* os) { *os << r.name << " (" << r.parameters << ")"; }

// Every routine of exported_symbols.txt; a name the header does not declare fails to compile.
constexpr Routine kRoutines[] = {
#define STRUCTNUM_ROUTINE(routine) {#routine, decltype(parameterCount(&routine))::value},
#include "exported_routines.inc"
#undef STRUCTNUM_ROUTINE
};

#if defined(STRUCTNUM_STDCALL)
constexpr int kPoppedPerParameter = 4;
#else
constexpr int kPoppedPerParameter = 0;
#endif

// Every argument points to a zeroed block of its own: all counts and selectors are 0, so each
// routine does next to nothing, and what little it reads or writes stays inside its block.
std::int32_t callAndMeasure(const void* fn, int parameters) {
  std::vector<std::array<double, 512>> blocks(static_cast<std::size_t>(parameters) + 2);
  std::vector<void*> args;
  for (int i = 0; i < parameters; ++i)
    args.push_back(blocks[static_cast<std::size_t>(i) + 1].data());
  return structnumBytesPopped(fn, args.data(), parameters);
}

void cdeclProbe(int*, int*, int*) {}
void __stdcall stdcallProbe(int*, int*, int*) {}

TEST(CallingConvention, MeasurementTellsTheConventionsApart) {
  EXPECT_EQ(callAndMeasure(reinterpret_cast<const void*>(&cdeclProbe), 3), 0);
  EXPECT_EQ(callAndMeasure(reinterpret_cast<const void*>(&stdcallProbe), 3), 12);
}

class ExportedRoutine : public ::testing::TestWithParam<Routine> {
 protected:
  static void SetUpTestSuite() { library = LoadLibraryA(STRUCTNUM_DLL_NAME); }
  static void TearDownTestSuite() {
    if (library != nullptr) FreeLibrary(library);
    library = nullptr;
  }
  static HMODULE library;
};

HMODULE ExportedRoutine::library = nullptr;

TEST_P(ExportedRoutine, PopsWhatItsConventionPrescribes) {
  ASSERT_NE(library, nullptr) << "LoadLibrary(" STRUCTNUM_DLL_NAME ") failed: " << GetLastError();
  const Routine& r = GetParam();
  const FARPROC fn = GetProcAddress(library, r.name);
  ASSERT_NE(fn, nullptr) << r.name << " is not exported under its plain name";
  EXPECT_EQ(callAndMeasure(reinterpret_cast<const void*>(fn), r.parameters),
            kPoppedPerParameter * r.parameters)
      << r.name << " takes " << r.parameters << " arguments";
}

INSTANTIATE_TEST_SUITE_P(Dll,
                         ExportedRoutine,
                         ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<Routine>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
