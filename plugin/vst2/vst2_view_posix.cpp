// The Linux library has no editor: its instances never make one.
#include "plugin/vst2/vst2_view.h"

namespace Vst2ViewPlatform {

bool HasEditor() { return false; }

void ResizeWindows(CRootPanel&, const GT::CSize&, bool) {}

}  // namespace Vst2ViewPlatform
