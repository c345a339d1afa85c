/*
 * Answers the installed platform, or when none a function-local fallback: its pictures never load
 * and report a zero size, its font writers draw nothing, and filling and hiding the tip do
 * nothing. The tip's position, look, text and showing fall to the interface's empty defaults.
 */
#include "qel/view/view_platform.h"

namespace {

class CNullPicture : public IQelPicture {
 public:
  void SetStates(int32_t, bool, bool) override {}
  bool LoadFile(const std::string&) override { return false; }
  void Release() override {}
  GT::CSize GetStateSize() const override { return GT::CSize(); }
  void DrawState(UL::ADrawInfo&, const GT::CPoint&, int32_t) override {}
  void Draw(UL::ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&) override {}
};

class CNullFontWriter : public IQelFontWriter {
 public:
  // Create answers true, while the fallback picture's LoadFile answers false.
  bool Create(const QelFontSettings&) override { return true; }
  void DrawText(UL::ADrawInfo&, const GT::CRect&, const std::string&) override {}
};

class CNullPlatform : public IQelViewPlatform {
 public:
  std::unique_ptr<IQelPicture> MakePicture() override { return std::make_unique<CNullPicture>(); }
  std::unique_ptr<IQelFontWriter> MakeFontWriter() override {
    return std::make_unique<CNullFontWriter>();
  }
  void FillRectangle(UL::ADrawInfo&, const GT::CRect&, const GT::CColor&) override {}
  void HideTipBar() override {}
};

IQelViewPlatform* g_platform = nullptr;

}  // namespace

IQelViewPlatform& QelGetViewPlatform() {
  static CNullPlatform fallback;
  return g_platform ? *g_platform : fallback;
}

void QelSetViewPlatform(IQelViewPlatform* platform) { g_platform = platform; }
