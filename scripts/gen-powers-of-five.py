#!/usr/bin/env python3
# gen-powers-of-five.py - writes param/PowersOfFive.cpp: 5^q for q = -342..308 as 128-bit
# mantissas with the top bit set (positive q truncated, negative q rounded up before the
# cut), the table behind the decimal-to-double conversion in ParseParameterText.cpp.
import sys

LOW, HIGH = -342, 308


def entry(q):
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


def main():
    out = sys.stdout
    out.write("// PowersOfFive.cpp - 128-bit mantissas of 5^q, q = %d..%d, for decimal conversion.\n" % (LOW, HIGH))
    out.write("// Written by scripts/gen-powers-of-five.py; do not edit.\n")
    out.write('#include "param/PowersOfFive.h"\n\n')
    out.write("const std::uint64_t kKorPowersOfFive[%d][2] = {\n" % (HIGH - LOW + 1))
    for q in range(LOW, HIGH + 1):
        v = entry(q)
        assert (1 << 127) <= v < (1 << 128)
        out.write("    {0x%016xu, 0x%016xu},  // %d\n" % (v >> 64, v & ((1 << 64) - 1), q))
    out.write("};\n")


main()
