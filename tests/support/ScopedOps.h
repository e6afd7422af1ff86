// ScopedOps.h - replaces a table of platform operations for the life of a test scope.
#ifndef KORUTIL_TESTS_SCOPEDOPS_H
#define KORUTIL_TESTS_SCOPEDOPS_H

// Usage: ScopedOps<KorLockOps> ops(KorPlatformLock()); ops->enter = CountingEnter;
// The table in use is restored when the object goes out of scope.
template <typename Ops>
class ScopedOps {
public:
  explicit ScopedOps(Ops& table) : table_(table), saved_(table) {}
  ~ScopedOps() { table_ = saved_; }
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;

  Ops* operator->() { return &table_; }
  const Ops& saved() const { return saved_; }  // the operations that were in use before

private:
  Ops& table_;
  Ops saved_;
};

#endif
