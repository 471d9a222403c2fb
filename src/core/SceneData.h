// Scene data: scenes and templates as JSON files under assets/.
//
// A scene (assets/scenes/NAME.json):
//
//   { "gravity": [0, -9.81],                  optional
//     "objects": [ OBJECT, ... ] }
//
// An OBJECT (also the whole of a template file, assets/templates/NAME.json):
//
//   { "name": "Player", "tag": "Player", "layer": "Player",
//     "active": true, "position": [x, y] or [x, y, z], "rotation": degrees,
//     "components": [ { "type": "Player", "Speed": 6, ... }, ... ],
//     "children": [ OBJECT, ... ] }
//
// Every key but "name" may be left out. An object may instead start from a
// template: { "template": "coin", "name": ..., "position": ..., ... }; its
// keys then override the template's (a component entry whose type the
// template has changes the listed fields of the first such component; any
// other entry adds a component; children are added).
//
// Component fields are those of the component's field table (Fields.h).
// An object or component field names an object by its path: from the top
// of the scene in a scene ("Canvas/Pause/Continue"), from the template's
// root in a template ("" is the root itself, "Feet" a child).
//
// Bad data (malformed JSON, unknown key, component or field, a value of the
// wrong type or out of its field's range, a path or template that does not
// exist, templates that copy each other, objects nested deeper than 256
// levels, a file larger than 16 MiB) is reported as one SceneDataError
// naming the file, the object and the field.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Fields.h"


namespace kage {

struct SceneDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a JSON file; a missing or malformed file is a SceneDataError.
nlohmann::json readJsonFile(const std::filesystem::path& file);

// Builds object trees from data into a staging area. Nothing is in the
// scene, and no hook has run, until commit(): a failed build leaves the
// running scene untouched.
class SceneBuilder {
 public:
  explicit SceneBuilder(Runtime& runtime);
  ~SceneBuilder();

  // Builds the top-level objects of a scene file (its "objects" list).
  void buildScene(const nlohmann::json& objects, const std::filesystem::path& file);
  // Builds a copy of a template; returns its root.
  Object& buildTemplate(const Template& t);
  // The objects built, in scene order.
  const std::vector<std::unique_ptr<Object>>& staged() const { return staged_; }
  std::vector<std::unique_ptr<Object>> take();

 private:
  struct Scope;
  struct PendingField;
  Object& build(const nlohmann::json& spec, Object* parent, Scope& scope);
  Object& buildFromTemplate(const nlohmann::json& spec, Object* parent, Scope& scope);
  void applyComponents(Object& object, const nlohmann::json& list, Scope& scope, bool overriding);
  void loadPending();
  std::string where(const Scope& scope, const Object& object) const;

  Runtime& runtime_;
  std::vector<std::unique_ptr<Object>> staged_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PendingField> pending_;
  std::vector<std::string> expanding_;  // the templates being copied, outermost first
};

}  // namespace kage
