#include "engine/render/denormal_guard.h"

#include <xmmintrin.h>

CDenormalGuard::CDenormalGuard() {
  const unsigned csr = _mm_getcsr();
  m_savedFlushToZero = csr & kFlushToZero;
  m_savedDenormalsAreZero = csr & kDenormalsAreZero;
  // The audio thread usually has both set already; writing the register is
  // slow, so it is written only when something changes.
  const unsigned wanted = csr | kFlushToZero | kDenormalsAreZero;
  if (wanted != csr) _mm_setcsr(wanted);
}

CDenormalGuard::~CDenormalGuard() {
  // Only the two bits go back; whatever else changed in the scope stays.
  const unsigned csr = _mm_getcsr();
  const unsigned restored =
      (csr & ~(kFlushToZero | kDenormalsAreZero)) | m_savedFlushToZero | m_savedDenormalsAreZero;
  if (restored != csr) _mm_setcsr(restored);
}
