#!/usr/bin/env python3
# make-pow10-table.py - writes param/RealTextPow10.h, the 128-bit powers of ten of the fast
# real-number digits: for every k from -300 to 335, 10^k = (hi * 2^64 + lo + d) * 2^exponent
# with 2^127 <= hi * 2^64 + lo < 2^128 and 0 <= d < 1 (the fraction is cut off, never rounded
# up); d is 0 exactly for k from 0 to 55.
#   python3 scripts/make-pow10-table.py > param/RealTextPow10.h
LOW, HIGH = -300, 335

print("// RealTextPow10.h - 10^k as 128-bit mantissas cut off below, for k from %d to %d." % (LOW, HIGH))
print("// Written by scripts/make-pow10-table.py; included by RealText.cpp alone.")
print("//")
print("// 10^k = (hi * 2^64 + lo + d) * 2^exponent, 2^127 <= hi * 2^64 + lo < 2^128, 0 <= d < 1;")
print("// d is 0 for k from 0 to 55, where 5^k fits in 128 bits.")
print("#ifndef KORUTIL_PARAM_REALTEXTPOW10_H")
print("#define KORUTIL_PARAM_REALTEXTPOW10_H")
print()
print("#include <cstdint>")
print()
print("struct KorPow10 {")
print("  std::uint64_t hi;")
print("  std::uint64_t lo;")
print("  std::int32_t exponent;")
print("};")
print()
print("const int kKorPow10Lowest = %d;" % LOW)
print("const int kKorPow10Highest = %d;" % HIGH)
print("const int kKorPow10LowestExact = 0;")
print("const int kKorPow10HighestExact = 55;")
print()
print("const KorPow10 kKorPow10[%d] = {" % (HIGH - LOW + 1))
for k in range(LOW, HIGH + 1):
    if k >= 0:
        n = 10 ** k
        shift = n.bit_length() - 128
        mantissa = n << -shift if shift <= 0 else n >> shift
        exponent = shift
        exact = (mantissa >> -shift if shift <= 0 else mantissa << shift) == n
        assert exact == (k <= 55), k
    else:
        d = 10 ** -k
        s = 127 + d.bit_length()
        mantissa = (1 << s) // d
        if mantissa.bit_length() < 128:
            s += 1
            mantissa = (1 << s) // d
        exponent = -s
    assert 1 << 127 <= mantissa < 1 << 128, k
    print("    {0x%016xu, 0x%016xu, %d},  // 10^%d" % (mantissa >> 64, mantissa & (2 ** 64 - 1), exponent, k))
print("};")
print()
print("#endif")
