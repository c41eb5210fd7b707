/* Calls every exported routine from C through the public header, with small cases whose results
 * are known exactly. Returns non-zero on the first mismatch. */
#include <stdio.h>

#include "structnum/structnum.h"

/* Mismatches are counted, not returned on, so one run reports those of the later blocks as well. */
static int failures = 0;

/* A passing check prints nothing. A failing one names its case on stderr and lets main go on to
   the next block. */
static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "c_api_test: %s\n", what);
    ++failures;
  }
}

int main(void) {
  /* The routines take their arguments by address, counts and flags included, so these constants
     need storage that the blocks below can point to. */
  const int32_t one = 1, five = 5, zero = 0, two = 2;

  INITRS(&one, &one, &five, &one);

  {
    /* Two (time, value) pairs, (0, 0) and (1, 10). Steps of 0.25 give 0, 2.5, 5, 7.5 and 10; 0.25
       is exact in binary, so == is fair. */
    const double points[4] = {0.0, 0.0, 1.0, 10.0};
    const double step = 0.25;
    double samples[5];
    EQUAL(points, samples, &one, &five, &step);
    check(samples[0] == 0.0 && samples[2] == 5.0 && samples[4] == 10.0, "EQUAL resamples a ramp");
  }
  {
    /* The periods invert to 2 and 4, so 4, 2, 2, 4 are joined, sorted and thinned to 2, 4. The
       list has room for all four entries before thinning. The second frequency list is switched
       off with a count of zero. */
    const double freqs[2] = {4.0, 2.0};
    const double periods[2] = {0.5, 0.25};
    double list[4];
    int32_t n = -1;
    FRELST(freqs, freqs, periods, list, &two, &zero, &two, &n, &one, &zero, &one);
    check(n == 2 && list[0] == 2.0 && list[1] == 4.0, "FRELST merges frequencies and periods");
  }
  {
    /* With one frequency and two rows, row 2 must be cleared; the -1 presets show whether both
       rows were written. */
    const double record[3] = {0.0, 0.0, 0.0};
    const double freqs[1] = {1.0};
    const double dampings[1] = {0.05};
    const int32_t nSamples = 3, ld = 2;
    const double step = 0.01;
    double values[2] = {-1.0, -1.0};
    SPECFR(record, freqs, dampings, values, &nSamples, &ld, &one, &one, &step);
    check(values[0] == 0.0 && values[1] == 0.0, "SPECFR of a record of zeros");
  }
  {
    /* The values 3 and 5 exceed both neighbours. The flags start at 7 so that an entry left
       unwritten fails the check. */
    const double ordinates[5] = {1.0, 3.0, 2.0, 5.0, 4.0};
    const double broadening = 10.0;
    int32_t flags[5] = {7, 7, 7, 7, 7}, nPeaks = -1;
    PEAKS(ordinates, flags, &five, &nPeaks, &broadening);
    check(nPeaks == 2 && flags[0] == 0 && flags[1] == 1 && flags[2] == 0 && flags[3] == 1 &&
              flags[4] == 0,
          "PEAKS flags two peaks");
  }
  {
    /* The peak at 2 widens by 10 % each way, to 1.8 and 2.2, so three points become five and the
       arrays are sized for that. */
    double values[5] = {1.0, 5.0, 2.0, 0.0, 0.0};
    double abscissae[5] = {1.0, 2.0, 3.0, 0.0, 0.0};
    const int32_t flags[3] = {0, 1, 0}, nPoints = 3;
    const double broadening = 10.0;
    SPREAD(values, abscissae, flags, &nPoints, &five, &one, &broadening);
    check(abscissae[1] == 1.8 && abscissae[3] == 2.2 && values[1] == 5.0 && values[3] == 5.0 &&
              values[4] == 2.0,
          "SPREAD broadens a peak into a plateau");
  }
  {
    /* The first entry of each source column, 1 and -1, is doubled; packed[2] must stay untouched,
       and the abscissa is not scaled. */
    const double source[4] = {1.0, 2.0, -1.0, 3.0}, abscissae[2] = {0.5, 1.0};
    double packed[3] = {0.0, 0.0, 0.0}, packedAbscissae[1] = {0.0};
    const double factor = 2.0;
    SPACK(source, abscissae, packed, packedAbscissae, &two, &one, &one, &two, &factor);
    check(packed[0] == 2.0 && packed[1] == -2.0 && packed[2] == 0.0 && packedAbscissae[0] == 0.5,
          "SPACK repacks with a scale factor");
  }
  {
    /* Ten x steps of 0.2 from 0 reach 2.0, and ten y steps of 0.25 from 0.75 reach 3.25, which
       covers the data. The long decimals expected below for the lengths and the x step are 0.7,
       0.65 and 0.2 in single precision, widened to double. */
    double abscissae[4] = {0.2, 0.5, 1.0, 2.0}, values[4] = {1.5, 3.2, 2.1, 0.9};
    const int32_t four = 4;
    int32_t xDivisions = 0, yDivisions = 0, xFirstDecade = -1, yFirstDecade = -1;
    double xLength = 0.0, yLength = 0.0, xStart = -1.0, yStart = -1.0, xStep = 0.0, yStep = 0.0;
    SPSCALE(abscissae, values, &four, &four, &one);
    GETAXS(&xDivisions, &yDivisions, &xLength, &yLength, &xStart, &yStart, &xStep, &yStep,
           &xFirstDecade, &yFirstDecade);
    check(xDivisions == 10 && yDivisions == 10 && xLength == 0.699999988079071 &&
              yLength == 0.6499999761581421 && xStart == 0.0 && xStep == 0.20000000298023224 &&
              yStart == 0.7500000111758709 && yStep == 0.2500000037252903,
          "SPSCALE and GETAXS lay out two linear axes");
  }
  {
    /* Square root of the sum of squares of two modes, 3 and 4, in direction 1 only; modal has a
     * leading dimension of 2 for one item. */
    const double modal[4] = {3.0, -1.0, 4.0, -1.0};
    /* The first 2 x 2 block is the identity, so the modes do not interact: sqrt(9 + 16) = 5. */
    const double coefficients[12] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const double directions[3] = {1.0, 0.0, 0.0};
    const double factor = 0.0;
    double results[1] = {-1.0};
    CQC(results, modal, &one, &factor, directions, coefficients, &one, &two, &two);
    check(results[0] == 5.0, "CQC combines two modes");
  }
  {
    /* Local axis 1 along global -X, axis 2 along -Y: a half turn about Z. */
    const double cosines[9] = {-1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 1.0};
    double angles[3] = {-1.0, -1.0, -1.0};
    TANGTA(cosines, angles);
    /* The first angle may fall short of 180 by a millionth of a degree but not pass it. */
    check(angles[0] > 179.999999 && angles[0] <= 180.0 && angles[1] == 0.0 && angles[2] == 0.0,
          "TANGTA of a half turn about Z");
  }
  {
    /* The area is 20 x 10 = 200; 1000 is 10 x 20^2 / 4 and 500 is 20 x 10^2 / 4, the plastic
       moduli about the two axes. */
    const double dims[2] = {20.0, 10.0};
    const int32_t rectangle = 8;
    double props[12] = {0.0};
    CPROPS(dims, props, &rectangle);
    check(props[0] == 200.0 && props[8] == 1000.0 && props[9] == 500.0,
          "CPROPS of a 20 by 10 rectangle");
  }
  /* The count is reduced to 0 or 1 because a host may keep just the low bits of an exit status,
     where 256 would read as success. */
  return failures == 0 ? 0 : 1;
}
