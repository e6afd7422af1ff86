// ScopedOps.h - replaces a table of platform operations for the life of a test scope.
#ifndef KORUTIL_TESTS_SCOPEDOPS_H
#define KORUTIL_TESTS_SCOPEDOPS_H

// Usage: ScopedOps<KorLockOps> ops(KorPlatformLock()); ops->enter = CountingEnter;
// The table in use is restored when the object goes out of scope.
template <typename Ops>
class ScopedOps {
public:
  explicit ScopedOps(Ops& table) : m_table(table), m_saved(table) {}
  ~ScopedOps() { m_table = m_saved; }
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;

  Ops* operator->() { return &m_table; }
  const Ops& saved() const { return m_saved; }  // the operations that were in use before

private:
  Ops& m_table;
  Ops m_saved;
};

#endif
