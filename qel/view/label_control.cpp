/*
 * Reads a label's attributes into its fields, binds the visibility condition once the control
 * exists, and then recomputes visibility on value changes, mouse events and timer ticks. Draw
 * paints bitmap state 0 at the control's top-left corner and the text lines to its right. The
 * hover area is read relative to the control. Create makes it absolute, and SetRect keeps it in
 * step with later moves, so ReadAttributes must run before Create.
 */
#include "qel/view/label_control.h"

#include <algorithm>
#include <vector>

#include "qel/model/buffer_object.h"
#include "qel/model/error_out.h"
#include "qel/model/expression.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/more_control_services.h"
#include "qel/view/resource_manager.h"
#include "qel/view/single_value_control.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

const std::string& CQelLabelControl::Kind() {
  static const std::string kind = "label";
  return kind;
}

bool CQelLabelControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  // The hover position and size arrive as two separate attributes, so they are gathered here and
  // combined only after every row has been read.
  struct Reading {
    CQelLabelControl* self;
    GT::CPoint position;
    GT::CSize size;
  } reading{this};
  using A = QelAttribute<Reading>;
  using Self = CQelLabelControl;
  // A visible area hides the label until its condition is given.
  static const A kRows[] = {
      A::TextWriter<&Reading::self, &Self::m_textWriter>("textWriterRef"),
      A::XmlText<&Reading::self, &Self::m_text>("text"),
      A::Custom("textKey",
                [](Reading& reading, const std::string& text) {
                  // The named message text is looked up, and an empty result counts as an unknown
                  // key.
                  reading.self->m_text = GetQelMessageTextByName(text);
                  if (!reading.self->m_text.empty()) return true;
                  reading.self->ReportError("textKey is invalid.", text);
                  return false;
                }),
      A::Bitmap<&Reading::self, &Self::m_bitmap>("bitmapRef"),
      A::Text<&Reading::self, &Self::m_visibleCondition>("visibleCondition"),
      A::Custom("visiblePosition",
                [](Reading& reading, const std::string& text) {
                  if (!QelParsePoint(text, reading.position)) {
                    reading.self->ReportError("visiblePosition is invalid.", text);
                    return false;
                  }
                  reading.self->m_visibleCondition = "0";
                  return true;
                }),
      A::Custom("visibleSize",
                [](Reading& reading, const std::string& text) {
                  if (!QelParseSize(text, reading.size)) {
                    reading.self->ReportError("visibleSize is invalid.", text);
                    return false;
                  }
                  reading.self->m_visibleCondition = "0";
                  return true;
                }),
      A::Int<&Reading::self, &Self::m_hideTimer, &GT::CTickTimer::m_duration>("timeout"),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const GT::CPoint& position = reading.position;
  const GT::CSize& size = reading.size;
  // This rectangle is still relative to the control; Create shifts it to the control's position.
  m_visibleArea = GT::CRect(position.x, position.y, position.x + size.cx, position.y + size.cy);
  // At least one of the text writer and the bitmap is required.
  if (!m_textWriter && !m_bitmap) {
    ReportError("There is no textWriterRef nor bitmapRef.");
    return false;
  }
  return true;
}

bool CQelLabelControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  int32_t result = 0;
  // Binding fills m_references so that OnValueChanged can evaluate the condition later. The result
  // here only proves the expression binds, and m_visible keeps its initial value until the first
  // value change.
  if (!CQelExpression::BindAndEvaluate(m_visibleCondition, *GetBufferObject(), result,
                                       m_references)) {
    ReportError("Unable to interpret visibleCondition.", m_visibleCondition);
    return false;
  }
  if (m_bitmap && !OpenBitmap()) return false;
  // Uses the top-left of m_rect as it stands after the base Create.
  m_visibleArea.Offset(GT::CPoint(m_rect.left, m_rect.top));
  return true;
}

void CQelLabelControl::Draw(UL::ADrawInfo& draw) {
  if (!m_visible || !draw.IsVisible(m_rect)) return;
  GT::CRect area = m_rect;
  if (m_bitmap) {
    m_bitmap->DrawState(draw, GT::CPoint(m_rect.left, m_rect.top), 0);
    // Text begins after the width of one bitmap state.
    area.left += m_bitmap->GetStateSize(-1).cx;
  }
  if (!m_textWriter) return;
  const GT::CTokenizer lines(GetText(), std::vector<std::string>{"\n", "\t"}, true);
  // At least one line is drawn, so an empty text still divides the height by one. For example, a
  // height of 25 with 3 lines gives 8 pixels per line.
  const int32_t count = std::max(1, lines.GetCount());
  const int32_t height = area.Height() / count;
  for (int32_t i = 0; i < count; ++i) {
    const GT::CRect line(area.left, area.top + i * height, area.right, area.top + (i + 1) * height);
    m_textWriter->DrawText(draw, line, lines.GetToken(i, ""));
  }
}

bool CQelLabelControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelControl::OnMouse(event)) return true;
  // A zero-height area means no hover area was given, so the mouse leaves visibility alone.
  if (m_visibleArea.top == m_visibleArea.bottom) return false;
  m_visible = QelIsInside(m_visibleArea, event.point);
  Invalidate(GT::CRect());
  return false;
}

bool CQelLabelControl::OnTick(const GT::CTimerInfo& info) {
  CQelControl::OnTick(info);
  // The timer is stopped once it expires, so the label hides once per time-out.
  if (QelIsControlTimerExpired(m_hideTimer)) {
    m_visible = false;
    m_hideTimer.Stop();
    Invalidate(GT::CRect());
  }
  return false;
}

void CQelLabelControl::OnValueChanged() {
  int32_t result = 0;
  CQelBufferObject* buffers = GetBufferObject();
  // Without buffers the result stays 0, so the label hides.
  if (buffers) CQelExpression::Evaluate(m_visibleCondition, *buffers, result, m_references);
  m_visible = result != 0;
  // Each value change restarts the time-out when a non-zero timeout was given.
  if (m_hideTimer.m_duration != 0) QelStartControlTimer(m_hideTimer, m_hideTimer.m_duration);
}

void CQelLabelControl::SetRect(const GT::CRect& rect) {
  // The offset must be taken before the base SetRect overwrites m_rect.
  m_visibleArea.Offset(GT::CPoint(rect.left - m_rect.left, rect.top - m_rect.top));
  CQelControl::SetRect(rect);
}
