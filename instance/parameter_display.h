#pragma once
// What the host shows for a host parameter: what the instance's editor shows for the value, by the
// parameter's display kind in the manifest. A tip parameter reads as the value tip of the first
// drag control on it (the text and the unit: a table's entry, or the number as the tip writes
// it); a switch as the name the engine database gives its value (ENV1 or ENV2), or where it
// names none, "ON" or "OFF" by the lamp of the first latch button on it; a number, or a value
// that no control of its kind shows, reads as its number. One formatter serves the editor's tip
// and the host, so the two never disagree.
//
// Threads: the user-interface thread (it reads the instance's views).
#include <cstdint>
#include <string>

#include "engine/params/param_manifest.h"

class CQelSystemObject;
class CQelValue;

struct ParameterText {
  std::string display;  // the value's name or number
  std::string label;  // its unit, without the spaces the tip puts before it
};

// `number` need not be the value's number now: the host may hold a change the model has not
// taken yet.
ParameterText DescribeParameter(CQelSystemObject* instance, CQelValue* value, int32_t number,
                                ParamDisplay display);
