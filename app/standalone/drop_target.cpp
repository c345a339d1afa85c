#include "app/standalone/drop_target.h"

int32_t OpenDroppedFiles(CDocument& document, const std::vector<std::string>& paths,
                         const CStructSource& source) {
  // An empty path would ask for a file instead.
  if (paths.empty() || paths.front().empty()) return kDocumentFailed;
  return document.Open(paths.front(), source);
}

CDropTarget::~CDropTarget() { Revoke(); }
