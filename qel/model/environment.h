#pragma once
// The five folders where the framework and the application find and keep their files. The
// application module fills them at start, before anything reads them, on the thread that starts
// the module; afterwards they are only read. Paths use '/' as separator.
#include <string>

class CQelEnvironment {
 public:
  static CQelEnvironment& GetInstance();

  std::string localDataFolder;  // the product's data folder of the current user
  std::string commonDataFolder;  // the all-users data folder of the product
  std::string manualFolder;
  std::string scriptFolder;  // "Script.xml", its bitmaps and the message table
  std::string patchFolder;  // the factory patch banks

  // Opens the manual of the current language with the shell; reports a failure to the user.
  void OpenManual() const;
  // Opens the document or web address that message `code` holds.
  void OpenDocument(int code) const;

 private:
  CQelEnvironment() = default;
};
