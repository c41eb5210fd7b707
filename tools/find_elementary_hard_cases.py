#!/usr/bin/python3
# Finds arguments whose exact elementary function value lies very close to a midpoint between two
# doubles (the cases where a correctly rounded function must look furthest), and writes them with
# their correctly rounded results as the table tests/core/elementary_hard_cases.inc.
#   /usr/bin/python3 tools/find_elementary_hard_cases.py > tests/core/elementary_hard_cases.inc
# Needs Debian's python3-gmpy2 (MPFR). Two searches, every value checked with MPFR at 400 bits:
#  1. Taylor regimes, where f(x) - x (or f(x) - 1) is a smooth function of x much smaller than
#     x: the x at which f(x) falls exactly on a midpoint solves an equation (Newton's method in
#     MPFR), and the doubles next to that root put f within about f'' ulp^2 of the midpoint,
#     2^-100 and closer. exp near 0 (1 + x is a midpoint for x an odd multiple of 2^-53 or
#     -2^-54, off by x^2/2), exp10 near 0 (log10 of those midpoints), cos near 0 (1 - x^2/2
#     on the midpoints 1 - (2j+1) 2^-54), sin, atan
#     (x - f(x) an odd multiple of half an ulp of x) and asin (f(x) - x likewise).
#  2. A brute scan: a fixed-seed random sample of doubles in each function's ranges (the whole
#     range and the ranges the library uses), keeping those nearest a midpoint (about 1/N of an
#     ulp for N samples, beyond the fast paths' bounds, so they take the exact path).
import math
import random

import gmpy2
from gmpy2 import mpfr

gmpy2.get_context().precision = 400
ctx = gmpy2.get_context()


def value(name, x, y=None):
    x = mpfr(x)
    if name == "exp":
        return gmpy2.exp(x)
    if name == "exp10":
        return gmpy2.exp10(x)
    if name == "log10":
        return gmpy2.log10(x)
    if name == "log":
        return gmpy2.log(x)
    if name == "sin":
        return gmpy2.sin(x)
    if name == "cos":
        return gmpy2.cos(x)
    if name == "atan":
        return gmpy2.atan(x)
    if name == "asin":
        return gmpy2.asin(x)
    if name == "atan2":
        return gmpy2.atan2(x, mpfr(y))
    raise ValueError(name)


def distance(v):
    """|v - nearest midpoint| in units of the gap between the doubles around v (v normal)."""
    d = float(gmpy2.mpfr(v, 53))
    if mpfr(d) > v:
        lo, hi = math.nextafter(d, -math.inf), d
    else:
        lo, hi = d, math.nextafter(d, math.inf)
    mid = (mpfr(lo) + mpfr(hi)) / 2
    return abs(v - mid) / (mpfr(hi) - mpfr(lo))


def rn(v):
    return float(gmpy2.mpfr(v, 53))


cases = []  # (name, x, y or None, distance)


def consider(name, x, y=None):
    if not math.isfinite(x) or x == 0.0:
        return
    v = value(name, x, y)
    if not gmpy2.is_finite(v) or v == 0:
        return
    cases.append((name, x, y, distance(v)))


def neighbours(x0):
    d = float(gmpy2.mpfr(x0, 53))
    return [math.nextafter(d, -math.inf), d, math.nextafter(d, math.inf)]


def newton(g, dg, x):
    for _ in range(200):
        step = g(x) / dg(x)
        x = x - step
        if abs(step) < abs(x) * mpfr(2) ** -390:
            break
    return x


# 1. Taylor regimes.
for j in [0, 1, 2, 5, 1000, 123456, 2**20 + 7, 2**24 + 1]:
    for x in [(2 * j + 1) * 2.0**-53, -(2 * j + 1) * 2.0**-54]:
        consider("exp", x)
# exp10 near 0: 10^x = 1 + x ln10 + ..., on the midpoints above and below 1.
for j in [0, 1, 2, 9, 1000, 123457, 2**20 + 5, 2**28 + 3]:
    for m in [1 + mpfr(2 * j + 1) * mpfr(2) ** -53, 1 - mpfr(2 * j + 1) * mpfr(2) ** -54]:
        for x in neighbours(gmpy2.log10(m)):
            consider("exp10", x)
for j in [0, 1, 3, 17, 1000, 2**20 + 3, 2**30 + 5, 2**40 + 9]:
    c = 1 - mpfr(2 * j + 1) * mpfr(2) ** -54
    for x in neighbours(gmpy2.acos(c)):
        consider("cos", x)
for name, diff, ddiff in [
    ("sin", lambda x: x - gmpy2.sin(x), lambda x: 1 - gmpy2.cos(x)),
    ("atan", lambda x: x - gmpy2.atan(x), lambda x: 1 - 1 / (1 + x * x)),
    ("asin", lambda x: gmpy2.asin(x) - x, lambda x: 1 / gmpy2.sqrt(1 - x * x) - 1),
]:
    for e in range(-27, -15):
        ulp = mpfr(2) ** (e - 52)
        for j in [0, 1, 2, 7, 33, 100, 1001, 5000, 40000]:
            c = (2 * j + 1) * ulp / 2
            x0 = newton(lambda x: diff(x) - c, ddiff, gmpy2.cbrt(6 * c))
            if not (mpfr(2) ** e <= x0 < mpfr(2) ** (e + 1)):
                continue
            for x in neighbours(x0):
                consider(name, x)
                consider(name, -x)

# 2. A brute scan of random doubles in each range.
rng = random.Random(20)


def uniform(a, b):
    return lambda: rng.uniform(a, b)


def log_uniform(a, b):  # |x| log-uniform in [2^a, 2^b), random sign when signed
    def draw():
        return math.ldexp(1.0 + rng.random(), rng.randrange(a, b))
    return draw


def signed(draw):
    return lambda: draw() * rng.choice([-1.0, 1.0])


samples = 60000
scans = {
    "exp": [uniform(-745, 709.7), uniform(-50, 0), uniform(-1, 1), signed(log_uniform(-60, 0))],
    "exp10": [uniform(-323, 308), uniform(-5, 5), signed(log_uniform(-60, 0))],
    "log10": [log_uniform(-1074, 1024), uniform(0.01, 100), uniform(0.9, 1.1), uniform(1, 1e4)],
    "log": [log_uniform(-1074, 1024), uniform(0.5, 2), uniform(1e-3, 1e3)],
    "sin": [uniform(-7, 7), uniform(0, 2000), signed(log_uniform(-26, 1024)), uniform(-1, 1)],
    "cos": [uniform(-7, 7), uniform(0, 2000), signed(log_uniform(-27, 1024)), uniform(-1, 1)],
    "atan": [uniform(-2, 2), signed(log_uniform(-27, 60)), uniform(-100, 100)],
    "asin": [uniform(-1, 1), uniform(0.9, 1), signed(log_uniform(-26, 0))],
}
keep = 3
for name, draws in scans.items():
    for draw in draws:
        best = []
        for _ in range(samples):
            x = draw()
            if name in ("log10", "log") and x <= 0:
                continue
            v = value(name, x)
            if v == 0:
                continue
            best.append((distance(v), x))
            if len(best) > 4 * keep:
                best.sort()
                del best[keep:]
        best.sort()
        for d, x in best[:keep]:
            cases.append((name, x, None, d))
# atan2: the quadrants' offsets make other hard cases (pi - atan z, pi/2 +- atan z), and the
# arguments scaled by powers of two.
for draw, sx in [(uniform(0, 1), -1.0), (uniform(1, 50), 1.0), (uniform(1, 50), -1.0),
                 (uniform(-3, 3), 1.0)]:
    best = []
    for _ in range(samples):
        y = draw()
        v = value("atan2", y, sx)
        if v == 0:
            continue
        best.append((distance(v), y))
        if len(best) > 4 * keep:
            best.sort()
            del best[keep:]
    best.sort()
    for d, y in best[:keep]:
        for k in [0, 600, -600, -1040]:
            cases.append(("atan2", math.ldexp(y, k), math.ldexp(sx, k), d))
for name, x, y, d in list(cases):
    if name == "atan" and abs(x) < 1:
        cases.append(("atan2", math.ldexp(x, 300), math.ldexp(1.0, 300), d))

print("// Generated by tools/find_elementary_hard_cases.py: arguments whose exact value lies within")
print("// the given fraction of an ulp of a midpoint between two doubles, with the correctly")
print("// rounded result (MPFR at 400 bits). {function, x, y (atan2 only), result, log2 distance}.")
seen = set()
for name, x, y, d in cases:
    key = (name, x, y)
    if key in seen:
        continue
    seen.add(key)
    r = rn(value(name, x, y))
    print("{\"%s\", %s, %s, %s, %d}," % (name, x.hex(), (y if y is not None else 0.0).hex(), r.hex(),
                                         int(math.floor(math.log2(d))) if d > 0 else -999))
