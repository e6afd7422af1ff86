#!/usr/bin/env python3
# GeneratePowerTables.py - writes the two power tables of the number conversions:
#   PowersOfFive.cpp: 5^q for q = -342..308 as 128-bit mantissas with the top bit set
#     (positive q cut, negative q rounded up before the cut), for decimal text to double;
#   PowersOfTen.h: 10^k for k = -300..335 as 128-bit mantissas cut off below, with their
#     binary exponents, for the 10 digits of the real-number text.
# Usage: number/GeneratePowerTables.py [--check] [FOLDER]   (default: this script's folder)
#   --check writes nothing and exits 1 when a table in FOLDER differs from what it would write.
import os
import sys

FIVE_LOW, FIVE_HIGH = -342, 308
TEN_LOW, TEN_HIGH = -300, 335
MASK64 = (1 << 64) - 1


def five_entry(q):
    if q >= 0:
        v = 5 ** q
        while v < (1 << 127):
            v *= 2
        while v >= (1 << 128):
            v //= 2
        return v
    p = 5 ** -q
    z = p.bit_length()  # 2^(z-1) <= p < 2^z; p is never a power of two here
    if q >= -27:
        return (1 << (z + 127)) // p + 1
    v = (1 << (2 * z + 128)) // p + 1
    while v >= (1 << 128):
        v //= 2
    return v


def ten_entry(k):
    """(mantissa, exponent) with 10^k = (mantissa + d) * 2^exponent, 0 <= d < 1."""
    if k >= 0:
        n = 10 ** k
        shift = n.bit_length() - 128
        mantissa = n << -shift if shift <= 0 else n >> shift
        exact = (mantissa >> -shift if shift <= 0 else mantissa << shift) == n
        assert exact == (k <= 55), k
        return mantissa, shift
    d = 10 ** -k
    s = 127 + d.bit_length()
    mantissa = (1 << s) // d
    if mantissa.bit_length() < 128:
        s += 1
        mantissa = (1 << s) // d
    return mantissa, -s


def powers_of_five():
    lines = [
        "// PowersOfFive.cpp - 128-bit mantissas of 5^q, q = %d..%d, for decimal conversion." % (FIVE_LOW, FIVE_HIGH),
        "// Written by number/GeneratePowerTables.py; do not edit.",
        '#include "number/PowersOfFive.h"',
        "",
        "const std::uint64_t kKorPowersOfFive[%d][2] = {" % (FIVE_HIGH - FIVE_LOW + 1),
    ]
    for q in range(FIVE_LOW, FIVE_HIGH + 1):
        v = five_entry(q)
        assert (1 << 127) <= v < (1 << 128)
        lines.append("    {0x%016xu, 0x%016xu},  // %d" % (v >> 64, v & MASK64, q))
    lines.append("};")
    return "\n".join(lines) + "\n"


def powers_of_ten():
    lines = [
        "// PowersOfTen.h - 10^k as 128-bit mantissas cut off below, for k from %d to %d." % (TEN_LOW, TEN_HIGH),
        "// Written by number/GeneratePowerTables.py; included by RealText.cpp alone.",
        "//",
        "// 10^k = (hi * 2^64 + lo + d) * 2^exponent, 2^127 <= hi * 2^64 + lo < 2^128, 0 <= d < 1;",
        "// d is 0 for k from 0 to 55, where 5^k fits in 128 bits.",
        "#ifndef KORUTIL_NUMBER_POWERSOFTEN_H",
        "#define KORUTIL_NUMBER_POWERSOFTEN_H",
        "",
        "#include <cstdint>",
        "",
        "struct KorPow10 {",
        "  std::uint64_t hi;",
        "  std::uint64_t lo;",
        "  std::int32_t exponent;",
        "};",
        "",
        "const int kKorPow10Lowest = %d;" % TEN_LOW,
        "const int kKorPow10Highest = %d;" % TEN_HIGH,
        "const int kKorPow10LowestExact = 0;",
        "const int kKorPow10HighestExact = 55;",
        "",
        "const KorPow10 kKorPow10[%d] = {" % (TEN_HIGH - TEN_LOW + 1),
    ]
    for k in range(TEN_LOW, TEN_HIGH + 1):
        mantissa, exponent = ten_entry(k)
        assert 1 << 127 <= mantissa < 1 << 128, k
        lines.append("    {0x%016xu, 0x%016xu, %d},  // 10^%d" % (mantissa >> 64, mantissa & MASK64, exponent, k))
    lines += ["};", "", "#endif"]
    return "\n".join(lines) + "\n"


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    folder = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    stale = []
    for name, text in (("PowersOfFive.cpp", powers_of_five()), ("PowersOfTen.h", powers_of_ten())):
        path = os.path.join(folder, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    stale.append(path)
        else:
            with open(path, "w") as out:
                out.write(text)
    for path in stale:
        print("%s differs from what number/GeneratePowerTables.py writes" % path, file=sys.stderr)
    return 1 if stale else 0


sys.exit(main())

