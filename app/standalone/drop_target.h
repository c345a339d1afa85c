#pragma once
// The document editor's drop target: files dropped on a registered window open as the
// document (CDocument::Open with the dropped path), the first of them when several are
// dropped. Anything but files is refused while it is dragged over the window.
//
// The window takes drops through the platform's drag and drop (OLE); the build without a window
// system has no drops and Register answers false.
//
// Threads: the user-interface thread that owns the window; OLE is started on it by Register
// when it is not already.
#include <cstdint>
#include <string>
#include <vector>

#include "app/standalone/document_commands.h"
#include "toolkit/platform_types.h"

// Opens the first of the dropped paths into the source's root struct; kDocumentFailed when
// there is none.
int32_t OpenDroppedFiles(CDocument& document, const std::vector<std::string>& paths,
                         const CStructSource& source);

class CDropTarget {
 public:
  CDropTarget() = default;
  CDropTarget(const CDropTarget&) = delete;
  CDropTarget& operator=(const CDropTarget&) = delete;
  // Revokes the registration.
  virtual ~CDropTarget();

  // Makes `window` take dropped files for `document`; the document and the window must
  // outlive the registration. False when the window cannot take drops (then nothing is
  // registered); a registration held before is revoked first.
  bool Register(GT::WindowHandle window, CDocument& document, CStructSource source);
  // Ends the registration, before the window is destroyed.
  void Revoke();
  bool IsRegistered() const { return m_registration != nullptr; }

  // The platform's side of a registration.
  class CRegistration;
  CRegistration* GetRegistration() const { return m_registration; }

 private:
  CRegistration* m_registration = nullptr;
};
