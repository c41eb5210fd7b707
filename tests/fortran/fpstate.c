/* The floating-point control state of an x86 host, for the Fortran host program (host.F90): the x87
 * control word and the MXCSR as they stand, and the x87 precision set as a host's compiler leaves
 * it (programs of the usual Windows compilers run with 53 bits, mingw-w64 and Linux programs with
 * 64). Called from Fortran by address, like the library. */
#include <stdint.h>

int32_t hostX87ControlWord(void);
int32_t hostMxcsr(void);
void hostSetX87Precision(const int32_t* bits);

int32_t hostX87ControlWord(void) {
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

int32_t hostMxcsr(void) {
  uint32_t mxcsr;
  __asm__ __volatile__("stmxcsr %0" : "=m"(mxcsr));
  return (int32_t)mxcsr;
}

/* Precision control, bits 8 and 9 of the control word: 0 for 24 bits, 2 for 53, 3 for 64. */
void hostSetX87Precision(const int32_t* bits) {
  uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  const uint16_t precision = *bits == 24 ? 0x000u : *bits == 53 ? 0x200u : 0x300u;
  cw = (uint16_t)((cw & ~0x300u) | precision);
  __asm__ __volatile__("fldcw %0" : : "m"(cw));
}
