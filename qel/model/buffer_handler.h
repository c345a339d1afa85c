#pragma once
// The application's hooks into the edit protocol of a buffer object, and the base of its named
// access to one instance's structs and values.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class CQelBuffer;
class CQelBufferObject;
class CQelLeafStruct;
class CQelRootStruct;
class CQelStruct;
class CQelValue;

// One edit of one value, offered to the handlers in the caller's order.
struct QelNumberPair {
  CQelBuffer* value = nullptr;
  int32_t number = 0;
};

struct QelTextPair {
  CQelBuffer* value = nullptr;
  std::string text;
};

struct QelCustomDataPair {
  CQelBuffer* value = nullptr;
  void* data = nullptr;
};

// Every default answers false: a default handler never cancels or skips. The vectors are valid
// for the call only. Handlers run synchronously inside the buffer object's operations, with the
// buffer object's lock held, and may start further edits on the same buffer object.
class IQelBufferHandler {
 public:
  virtual ~IQelBufferHandler() = default;
  // True cancels the edit.
  virtual bool OnBeforeSetCustomData(const std::vector<QelCustomDataPair>& pairs) { return false; }
  virtual bool OnBeforeSetTexts(const std::vector<QelTextPair>& pairs) { return false; }
  virtual bool OnBeforeSetNumbers(const std::vector<QelNumberPair>& pairs) { return false; }
  // `final` says whether the change ends a gesture.
  virtual bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) { return false; }
  // True skips the leaf: nothing is read for it; the handler may consume its bytes itself.
  virtual bool OnBeforeReadStruct(CQelLeafStruct& leaf, std::istream& in) { return false; }
  virtual bool OnAfterReadStruct(const std::vector<CQelBuffer*>& values) { return false; }
  virtual bool OnReceived(const std::vector<CQelBuffer*>& values) { return false; }
};

// The buffer object's handlers in registration order, not owned. Every notification goes to
// every handler, also after one has answered true, and answers whether any did.
class CQelBufferHandlerSet : public IQelBufferHandler {
 public:
  // No duplicate check: a handler added twice is called twice.
  void AddHandler(IQelBufferHandler* handler);
  // Removes the first registration only.
  void RemoveHandler(IQelBufferHandler* handler);
  void Clear() { m_handlers.clear(); }
  size_t GetCount() const { return m_handlers.size(); }

  bool OnBeforeSetCustomData(const std::vector<QelCustomDataPair>& pairs) override;
  bool OnBeforeSetTexts(const std::vector<QelTextPair>& pairs) override;
  bool OnBeforeSetNumbers(const std::vector<QelNumberPair>& pairs) override;
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override;
  bool OnBeforeReadStruct(CQelLeafStruct& leaf, std::istream& in) override;
  bool OnAfterReadStruct(const std::vector<CQelBuffer*>& values) override;
  bool OnReceived(const std::vector<CQelBuffer*>& values) override;

 private:
  std::vector<IQelBufferHandler*> m_handlers;
};

// The first pair of `value` in a list, copied out; false (out untouched) when there is none.
bool FindPairOfValue(const std::vector<QelNumberPair>& pairs, const CQelBuffer* value,
                     QelNumberPair& out);
bool FindPairOfValue(const std::vector<QelCustomDataPair>& pairs, const CQelBuffer* value,
                     QelCustomDataPair& out);
bool FindTextPairOfValue(const std::vector<QelTextPair>& pairs, const CQelBuffer* value,
                         QelTextPair& out);

// The base of the application's named access to one buffer object. The buffer object that
// stores an accessor owns it and deletes it when it is cleared.
class CQelBufferAccessor {
 public:
  CQelBufferAccessor() = default;
  virtual ~CQelBufferAccessor() = default;
  CQelBufferAccessor(const CQelBufferAccessor&) = delete;
  CQelBufferAccessor& operator=(const CQelBufferAccessor&) = delete;

  virtual void SetBufferObject(CQelBufferObject* bufferObject) { m_bufferObject = bufferObject; }
  // Null when no buffer object is set or it has no root struct.
  virtual CQelRootStruct* GetFirstRootStruct() const;

  // Looks the name up in the buffer object and stores the result, or null, in table[index].
  bool FindStruct(const std::string& name, CQelStruct** table, size_t index) const;
  bool FindValue(const std::string& name, CQelValue** table, size_t index) const;

  CQelBufferObject* GetBufferObject() const { return m_bufferObject; }

 protected:
  CQelBufferObject* m_bufferObject = nullptr;
};
