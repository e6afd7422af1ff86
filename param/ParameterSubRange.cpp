// ParameterSubRange.cpp - a signed 32-bit value between two bounds.
#include "param/SubRange.h"

namespace {
typedef KorParamAccess Access;
}  // namespace

KORUTIL_SUBRANGE_MEMBERS(ParameterSubRange, long, PT_SUBRANGE, m_lLower, m_lUpper)

void ParameterSubRange::Inc(long step) {
  const std::int32_t s = KorParamStep32(step);
  // The addition is done in unsigned 32-bit arithmetic, so a sum beyond the int32 range wraps
  // around instead of overflowing a signed type.
  std::int32_t sum = static_cast<std::int32_t>(Access::Value<std::uint32_t>(*this) +
                                               static_cast<std::uint32_t>(s));
  // A value leaving the range wraps to the other bound. For example, with bounds 0..9, value 9 and
  // step 1, the sum 10 becomes 0. A step of zero or less picks the upper bound.
  if (sum > m_lUpper || sum < m_lLower) sum = s > 0 ? m_lLower : m_lUpper;
  Access::SetValue(*this, sum);
}

void ParameterSubRange::First() { Access::SetValue(*this, static_cast<std::int32_t>(m_lLower)); }
void ParameterSubRange::Last() { Access::SetValue(*this, static_cast<std::int32_t>(m_lUpper)); }
