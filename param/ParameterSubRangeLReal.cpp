// ParameterSubRangeLReal.cpp - a double-precision value between two bounds.
#include "param/SubRange.h"

KORUTIL_SUBRANGE_MEMBERS(ParameterSubRangeLReal, double, PT_SUBRANGE_LREAL, m_dLower, m_dUpper)
