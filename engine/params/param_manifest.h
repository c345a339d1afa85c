#pragma once
// The parameter manifest: one constant row per host parameter and per instance setting, generated
// at build time from tools/param_manifest.h together with the engine parameter database. A row's
// index is its place in the parameter table; host rows come first, so a host index is its row.
// Everything that needs a parameter's path, code, engine id, range, display or default controller
// reads it here. Constant data; any thread reads it without a lock. Plain data only: the engine,
// the model's tests and the plug-in all link it.
#include <cstdint>
#include <span>

enum class ParamDisplay : uint8_t {
  kNumber,  // the number as it is
  kTip,  // the value tip of the control that shows it
  kSwitch,  // the names of its two values, or "ON" or "OFF" by its latch button's lamp
};

struct ParamManifestRow {
  const char* path;  // the value's absolute name in the instance's script
  int32_t hostIndex;  // -1 for an instance setting, which travels in the chunk only
  int32_t engineId;  // -1 for a value the engine does not hold
  int32_t code;  // the engine id's parameter code; -1 without an engine id
  // The engine database's range and default of the id (0 without one).
  int32_t minimum;
  int32_t maximum;
  int32_t defaultValue;
  ParamDisplay display;
  bool truncates;  // a controller value scales down by truncation instead of rounding
  bool level;  // the full-resolution half of a level pair: a float 0..1 held as its bits
  int32_t partner;  // the other row of the row's level pair, -1 for none
  int32_t defaultController;  // -1 for none
  // A switch's names of its two values from the engine database, lowest value first; null where
  // the database names none.
  const char* valueNames[2];
};

struct ParamDefaultController {
  const char* path;
  int32_t controller;
};

namespace ParamManifest {
std::span<const ParamManifestRow> Rows();
// Rows 0 .. HostCount() - 1 are the host's parameters.
int32_t HostCount();
// The default controller map in search order; its pairs may name values outside the rows.
std::span<const ParamDefaultController> DefaultControllers();
}  // namespace ParamManifest
