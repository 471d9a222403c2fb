// Templates: object trees kept as scene data (assets/templates/NAME.json),
// copied into the running scene with Runtime::instantiate().
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kage {

// Read once by the runtime, which keeps it for as long as it runs.
struct Template {
  std::string name;
  std::filesystem::path file;
  std::shared_ptr<const nlohmann::json> root;  // one object, as a scene's "objects" entries are written
};

// What a template field holds: the template, or nothing.
class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(const Template* t) : t_(t) {}
  const Template* get() const { return t_; }
  const Template& operator*() const { return *t_; }
  const Template* operator->() const { return t_; }
  explicit operator bool() const { return t_ != nullptr; }

 private:
  const Template* t_ = nullptr;
};

}  // namespace kage
