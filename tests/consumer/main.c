/* Links the installed library and computes one spectral ordinate. */
#include <stdio.h>
#include <structnum/structnum.h>

int main(void) {
  const int32_t one = 1, four = 4, n = 3;
  const double record[3] = {0.0, 1.0, 0.0}, freq = 1.0, damping = 0.05, step = 0.01;
  double sa = -1.0;
  INITRS(&one, &one, &four, &one);
  SPECFR(record, &freq, &damping, &sa, &n, &one, &one, &one, &step);
  printf("consumer: Sa = %g\n", sa);
  return sa > 0.0 ? 0 : 1;
}
