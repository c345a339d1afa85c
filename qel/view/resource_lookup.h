#pragma once
// Finding the process's built resources by name, for resources that refer to other resources
// (a bitmap to its offset tables, a text writer to its bitmap font). Null when none has that name.
#include <string>

class CQelBitmap;
class CQelIntegerTable;

const CQelIntegerTable* QelFindNumberTableResource(const std::string& name);
CQelBitmap* QelFindBitmapResource(const std::string& name);
