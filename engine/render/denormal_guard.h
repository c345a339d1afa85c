#pragma once
// Sets flush-to-zero and denormals-are-zero on the calling thread for the
// guard's scope, so that the simulation never computes with denormal numbers,
// and puts both modes back as they were.
class CDenormalGuard {
 public:
  CDenormalGuard();
  ~CDenormalGuard();
  CDenormalGuard(const CDenormalGuard&) = delete;
  CDenormalGuard& operator=(const CDenormalGuard&) = delete;

  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x40;

 private:
  unsigned m_savedFlushToZero;
  unsigned m_savedDenormalsAreZero;
};
