// Without a window system the set only keeps track of the id it shows.
#include "ul/cursor.h"

namespace UL {

void CCursor::ShowDefinition(const Definition&) {}

}  // namespace UL
