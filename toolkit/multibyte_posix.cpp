#include "toolkit/multibyte_platform.h"

namespace GT::detail {

// The native build stands in for a single-byte ANSI code page.
int GetSystemLeadByteRanges(LeadByteRange*) { return 0; }

}  // namespace GT::detail
