#include "engine/control/denormal_guard.h"

#include <xmmintrin.h>

CDenormalGuard::CDenormalGuard() {
  const unsigned csr = _mm_getcsr();
  m_savedFlushToZero = csr & kFlushToZero;
  m_savedDenormalsAreZero = csr & kDenormalsAreZero;
  _mm_setcsr(csr | kFlushToZero);
  _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
}

CDenormalGuard::~CDenormalGuard() {
  // Only the two bits go back; whatever else changed in the scope stays.
  _mm_setcsr((_mm_getcsr() & ~kFlushToZero) | m_savedFlushToZero);
  _mm_setcsr((_mm_getcsr() & ~kDenormalsAreZero) | m_savedDenormalsAreZero);
}
