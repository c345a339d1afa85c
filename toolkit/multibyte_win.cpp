/*
 * Reads the ANSI code page's lead-byte pairs, which end at a zero pair, as inclusive ranges. At
 * most kMaxLeadByteRanges are kept, and none when GetCPInfo fails.
 */
#include <windows.h>

#include "toolkit/multibyte.h"
#include "toolkit/multibyte_platform.h"

namespace GT::detail {

int GetSystemLeadByteRanges(LeadByteRange* ranges) {
  CPINFO info{};
  if (!GetCPInfo(CP_ACP, &info)) return 0;
  int n = 0;
  for (int i = 0; i + 1 < MAX_LEADBYTES && n < kMaxLeadByteRanges; i += 2) {
    if (info.LeadByte[i] == 0 && info.LeadByte[i + 1] == 0) break;
    ranges[n++] = LeadByteRange{info.LeadByte[i], info.LeadByte[i + 1]};
  }
  return n;
}

}  // namespace GT::detail
