#pragma once
// A picture file of the script folder cut into equal states (knob positions, button looks, the
// characters of a bitmap font, a panel background). Each state may carry its own drawing offset
// and extent: the x and y offset tables hold one pair (offset, extent) per state, entries 2n and
// 2n + 1 for state n. The picture loads at the first Open and is released when the last user
// closes it.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>

#include "qel/model/number_table.h"
#include "qel/view/view_platform.h"

class CQelBitmap : public CQelResource {
 public:
  CQelBitmap();

  // "stateCount", "direction", "mask", "xOffsetNumberTableRef", "yOffsetNumberTableRef" after
  // the name; the number tables must already be built.
  bool ReadAttributes(QelTagTextList& pairs) override;

  // The first opener loads the file; false (and still closed) when it cannot be read.
  bool Open();
  void Close();
  void DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state);
  // With the offset tables; a state below 0 gives the plain state size.
  GT::CSize GetStateSize(int32_t state) const;
  int32_t GetStateCount() const { return m_stateCount; }
  bool GetDirection() const { return m_horizontal; }
  bool GetMask() const { return m_mask; }
  int32_t GetOpenCount() const { return m_openCount; }
  // Draws a state into a rectangle of another size by its four corners, each corner of the
  // destination showing the matching corner of the state.
  void DrawStateCorners(UL::ADrawInfo& draw, const GT::CPoint& point, const GT::CSize& size,
                        int32_t state);
  // The file the first Open loads: the name in the script folder, ".bmp" added to a name
  // without any dot.
  std::string GetFilePath() const;

 private:
  // The number table of that name into the offsets; false with "Unable to find number table.".
  bool ReadOffsets(const std::string& name, const CQelIntegerTable*& offsets);

  std::unique_ptr<IQelPicture> m_picture;
  int32_t m_stateCount = 1;
  bool m_horizontal = false;
  bool m_mask = false;
  int32_t m_openCount = 0;
  const CQelIntegerTable* m_xOffsets = nullptr;  // not owned
  const CQelIntegerTable* m_yOffsets = nullptr;  // not owned
};
