// Stand-in for the registry: one text file holding the same hierarchy of keys
// (names compared without regard to ASCII case, like the registry) with typed
// values, read and rewritten whole on every call.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/profile.h"

namespace GT {
namespace {

// One typed value: name keeps its original case for writing back, type is a kProfileType code or
// any number a raw writer gave, and bytes are the raw data including any terminating zero.
struct Value {
  std::string name;
  uint32_t type = 0;
  std::string bytes;
};

// path keeps the key's original spelling, written back on save, while the Store map finds it by
// its lower-cased form.
struct Key {
  std::string path;
  std::map<std::string, Value> values;  // by lower-cased name
};

using Store = std::map<std::string, Key>;  // by lower-cased "root\path"

// Serialises each load-modify-save and each read within this process.
std::mutex g_storeLock;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An environment variable names the file outright; otherwise XDG_CONFIG_HOME, then $HOME/.config,
// then /tmp is the base of a fixed relative name.
std::string StoreFile() {
  if (const char* file = std::getenv("VELTRA_PROFILE"); file && *file) return file;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    base = "/tmp";
  return base + "/veltra6/profile.txt";
}

// Creates each ancestor folder of the file in turn, starting past the leading slash; mkdir failing
// for one that exists is ignored.
void MakeParents(const std::string& file) {
  for (size_t i = 1; i < file.size(); ++i)
    if (file[i] == '/') mkdir(file.substr(0, i).c_str(), 0700);
}

// Two lowercase digits per byte, high nibble first: byte 0x3A gives "3a".
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Reads pairs of digits; an odd trailing digit is dropped, and a pair that is not hex gives byte
// 0, as strtol returns 0.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

// Lines: "K\t<path>" for a key, "V\t<path>\t<type>\t<hex name>\t<hex bytes>"
// for a value. Paths hold no tab or line feed of their own; names may hold
// anything and are stored as hex.
Store Load() {
  // A missing file leaves the stream failed, so the loop never runs and an empty store results.
  Store store;
  std::ifstream in(StoreFile(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string part;
    while (std::getline(ss, part, '\t')) f.push_back(part);
    // A key line only makes sure the key exists; a value line creates its key too, so values
    // listed before their K line still load.
    if (f.size() == 2 && f[0] == "K") {
      Key& key = store[Lower(f[1])];
      key.path = f[1];
    } else if (f.size() >= 4 && f[0] == "V") {
      Key& key = store[Lower(f[1])];
      key.path = f[1];
      // The type is parsed as decimal. Empty bytes leave a trailing tab that getline yields no
      // field for, so a four-field line gets empty bytes.
      Value value{FromHex(f[3]), static_cast<uint32_t>(std::strtoul(f[2].c_str(), nullptr, 10)),
                  f.size() > 4 ? FromHex(f[4]) : std::string()};
      // A later line with the same lower-cased name replaces an earlier one.
      key.values[Lower(value.name)] = value;
    }
  }
  return store;
}

bool Save(const Store& store) {
  const std::string file = StoreFile();
  MakeParents(file);
  // Written to a temporary file and then renamed over the store, so a failed write leaves the
  // previous file in place.
  const std::string temp = file + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& [id, key] : store) {
      out << "K\t" << key.path << '\n';
      for (const auto& [lower, value] : key.values)
        out << "V\t" << key.path << '\t' << value.type << '\t' << ToHex(value.name) << '\t'
            << ToHex(value.bytes) << '\n';
    }
    // Closing flushes the stream, so the check after it catches write errors and returns false
    // before any rename.
    out.close();
    if (!out) return false;
  }
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

// The root and the subkey path as the store names them; empty levels (from
// doubled or trailing backslashes) are dropped.
std::vector<std::string> Levels(RootKey root, const std::string& subkey) {
  // The root handle's value in hex names the top level, so different root keys never share
  // entries.
  char rootName[32];
  std::snprintf(rootName, sizeof rootName, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(root)));
  std::vector<std::string> levels{rootName};
  std::string part;
  // The appended backslash flushes the last part. Each level is the previous one plus a part:
  // subkey "A\B" under a root named "r" gives "r", "r\A", "r\A\B".
  for (char c : subkey + "\\") {
    if (c == '\\') {
      if (!part.empty()) levels.push_back(levels.back() + "\\" + part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  return levels;
}

// A tab or line break in a path would split the line format of the file.
bool ValidPath(const std::string& subkey) {
  return subkey.find_first_of("\t\n\r") == std::string::npos;
}

bool WriteValue(RootKey root, const std::string& subkey, const std::string& name, uint32_t type,
                const std::string& bytes) {
  if (!ValidPath(subkey)) return false;
  std::lock_guard<std::mutex> lock(g_storeLock);
  Store store = Load();
  const std::vector<std::string> levels = Levels(root, subkey);
  // Every ancestor level gets a K entry, as creating a registry key creates its parents.
  for (const std::string& level : levels) store[Lower(level)].path = level;
  // Replaces any value of the same name whatever its case, keeping the new spelling.
  store[Lower(levels.back())].values[Lower(name)] = Value{name, type, bytes};
  return Save(store);
}

}  // namespace

std::string CIniProfile::GetString(const std::string& key, const std::string& defaultValue) {
  std::string subkey, name;
  SplitKey(key, subkey, name);
  std::lock_guard<std::mutex> lock(g_storeLock);
  const Store store = Load();
  // Only the last level's key is looked up, and the value is found by its lower-cased name.
  const auto k = store.find(Lower(Levels(m_rootKey, subkey).back()));
  if (k == store.end()) return defaultValue;
  const auto v = k->second.values.find(Lower(name));
  if (v == k->second.values.end()) return defaultValue;
  const Value& value = v->second;
  // Only the two string types are read; a DWORD or binary value under the name yields the default.
  if (value.type != kProfileTypeString && value.type != kProfileTypeExpandString)
    return defaultValue;
  // An empty string value reads as empty text, not as the default.
  if (value.bytes.empty()) return std::string();
  // Bytes without a terminating zero are not taken as text. Otherwise the text stops at the first
  // zero byte, so "ab\0cd\0" reads as "ab".
  if (value.bytes.back() != '\0') return defaultValue;
  return std::string(value.bytes.c_str());
}

void CIniProfile::SetString(const std::string& key, const std::string& value) {
  std::string subkey, name;
  SplitKey(key, subkey, name);
  const char* text = value.c_str();
  // The stored bytes are the text up to its first zero byte, followed by one zero byte.
  WriteValue(m_rootKey, subkey, name, kProfileTypeString, std::string(text, std::strlen(text) + 1));
}

// Goes around the string rules so tests can plant values of any type and bytes.
bool WriteRawProfileValue(RootKey rootKey, const std::string& subkeyPath,
                          const std::string& valueName, uint32_t type, const std::string& bytes) {
  return WriteValue(rootKey, subkeyPath, valueName, type, bytes);
}

}  // namespace GT
