// ParameterSubRangeReal.cpp - a single-precision value between two bounds.
#include "param/SubRange.h"

KORUTIL_SUBRANGE_MEMBERS(ParameterSubRangeReal, float, PT_SUBRANGE_REAL, m_fLower, m_fUpper)
