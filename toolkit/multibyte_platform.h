#pragma once
// Where the lead bytes of the ANSI code page come from on each platform.
namespace GT {
struct LeadByteRange;
}

namespace GT::detail {

constexpr int kMaxLeadByteRanges = 6;
// Fills up to kMaxLeadByteRanges ranges; returns how many.
int GetSystemLeadByteRanges(LeadByteRange* ranges);

}  // namespace GT::detail
