#pragma once
// The Windows side of the drop target: reading the dropped file list, and the OLE target that a
// registration holds.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/standalone/drop_target.h"

// The dropped files' full paths in '/' form, in the order of the list.
std::vector<std::string> ReadDroppedPaths(HDROP drop);
// The same from a data object's file list; empty when it holds none.
std::vector<std::string> ReadDroppedPaths(IDataObject* data);
// The registered OLE target; null while the drop target is not registered.
IDropTarget* GetOleDropTarget(const CDropTarget& target);
