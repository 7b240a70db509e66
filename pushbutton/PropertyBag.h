// The store that keeps a control's designed properties between runs: values
// under text keys that compare without regard to case (kept lower-cased), in
// the order they were written.
#pragma once

#include <QFont>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pushbutton/PictureObject.h"

class PropertyBag {
 public:
  using Value = std::variant<int32_t, bool, std::string, QFont, PictureRef>;

  // The stored value, or def when the key is missing or holds another type.
  template <class T>
  T ReadProperty(const std::string& key, const T& def) const {
    const Value* v = Find(key);
    if (v)
      if (const T* p = std::get_if<T>(v)) return *p;
    return def;
  }

  // Stores the value unless it equals def; a value equal to def removes the key,
  // so that a missing key reads back as its default.
  template <class T>
  void WriteProperty(const std::string& key, const T& value, const T& def) {
    if (value == def) Erase(key);
    else Put(key, Value(value));
  }

  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  // The keys in the order they were first written, lower-cased.
  std::vector<std::string> Keys() const;
  void Clear() { m_items.clear(); }

 private:
  const Value* Find(const std::string& key) const;
  void Put(const std::string& key, Value value);
  void Erase(const std::string& key);

  std::vector<std::pair<std::string, Value>> m_items;
};
