/*
 * Provides one shared IProgress whose operations all keep their defaults.
 */
#include "toolkit/progress.h"

namespace GT {

IProgress& GetNullProgress() {
  static IProgress instance;
  return instance;
}

}  // namespace GT
