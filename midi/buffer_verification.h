#pragma once
// A developer tool: checks against a connected device that it stores every value of chosen
// structs exactly as the parameter tree encodes it. For each leaf below the structs, in three
// passes (each value's minimum, maximum, default), every value is set and sent as a data set, the
// leaf is read back with one data request, and the numbers are compared. The report goes to
// "BufferVerification.txt" in the script folder; failures that stop the run go to the error
// output.
//
// The values are changed directly, outside the edit protocol: no handler is asked or told. After
// a run they hold what the device sent back last.
//
// Threads: the UI thread (the requester's waits poll the input port there).
#include <string>
#include <vector>

#include "toolkit/text_out.h"

class CQelMidiRequester;
class CQelStruct;
class CQelSystemObject;
class CQelValue;

class CQelBufferVerification {
 public:
  // The test passes; the next pass of the cycle minimum, maximum, default, minimum is what a value
  // holds between its send and the read-back, so that a value the device did not store shows.
  enum Pass { PassMinimum = 0, PassMaximum = 1, PassDefault = 2 };

  // `names`: one absolute struct name a line; blanks around a name and empty lines are ignored.
  static bool VerifyBuffers(CQelSystemObject& object, const std::string& names);
  // False after reporting every name that is not a struct; nothing is sent then.
  static bool CollectVerifyStructs(CQelSystemObject& object, const std::string& names,
                                   std::vector<CQelStruct*>& structs);
  static bool VerifyStructTree(CQelStruct& target, CQelMidiRequester& requester,
                               GT::ITextOut& report);
  static bool VerifyLeafStruct(CQelStruct& leaf, CQelMidiRequester& requester,
                               GT::ITextOut& report);

  // The number of the pass from the value's definition (0 for another selector or no
  // definition), the pass's name in the report, setting it (integer values only), and whether a
  // value holds it (any value that is not an integer does).
  static int32_t GetTestNumber(const CQelValue& value, int pass);
  static const char* GetTestName(int pass);
  static void SetTestNumber(CQelValue& value, int pass);
  static bool IsTestNumber(const CQelValue& value, int pass);
};
