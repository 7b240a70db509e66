/*
 * Keys are lower-cased by LowerAscii on the way in, so an exact search over the list is
 * case-blind. Put replaces a value in place, keeping the key's first position, and Erase drops
 * every match.
 */
#include "pushbutton/PropertyBag.h"

#include <algorithm>

#include "platform/TextCase.h"

std::vector<std::string> PropertyBag::Keys() const {
  std::vector<std::string> keys;
  for (const auto& item : m_items) keys.push_back(item.first);
  return keys;
}

const PropertyBag::Value* PropertyBag::Find(const std::string& key) const {
  const std::string k = platform::LowerAscii(key);
  for (const auto& item : m_items)
    if (item.first == k) return &item.second;
  return nullptr;
}

void PropertyBag::Put(const std::string& key, Value value) {
  const std::string k = platform::LowerAscii(key);
  for (auto& item : m_items)
    if (item.first == k) {
      item.second = std::move(value);
      return;
    }
  // A new key goes last: Put Caption, Put Font, then Put CAPTION keeps caption first.
  m_items.emplace_back(k, std::move(value));
}

void PropertyBag::Erase(const std::string& key) {
  const std::string k = platform::LowerAscii(key);
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item.first == k; }),
                m_items.end());
}
