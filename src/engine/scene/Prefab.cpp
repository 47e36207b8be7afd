/*
 * Turns the JSON text of a scene or prefab into a Prefab. LoadFile reads the file and hands its
 * text to Parse, which hands the parsed document to FromJson. There a PrefabParser walks the tree
 * and writes straight into the Prefab's roots, and an ObjectBuilder then builds that description
 * once as a trial. The parser must run first, because the builder takes the structure as checked.
 * Whichever step fails, the result carries one LoadError and a null prefab, and the half-filled
 * description is dropped.
 */
#include "engine/scene/Prefab.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "engine/scene/FieldReader.h"
#include "engine/scene/ObjectBuilder.h"

namespace engine {

// Turns the JSON document into the description, checking the structure the builder relies on
// (shapes, names, ids, component types). Field values are checked by the trial build.
class PrefabParser {
 public:
  PrefabParser(Prefab& prefab, const ComponentRegistry& registry)
      : m_prefab(prefab), m_registry(registry) {}

  // Unknown top-level keys are refused before "objects" is looked up, so a misspelt "object" is
  // reported as an unknown field and not as a missing one. An empty array passes: how many roots
  // are allowed is for the callers to decide.
  bool ParseDocument(const nlohmann::json& doc) {
    if (!doc.is_object()) return Fail("", "", "expected a JSON object" + fieldjson::Got(doc));
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects") return Fail("", it.key(), "unknown field");
    auto objects = doc.find("objects");
    if (objects == doc.end()) return Fail("", "objects", "missing field");
    if (!objects->is_array())
      return Fail("", "objects", "expected an array of objects" + fieldjson::Got(*objects));
    return ParseList(*objects, "", m_prefab.m_roots);
  }

  const LoadError& error() const { return m_error; }

 private:
  // Recurses with ParseObject, one level of the tree per call. The list gets its full size first,
  // so each element is filled in place. After a failure the elements not reached keep their
  // defaults, which is harmless since the whole Prefab is then discarded.
  bool ParseList(const nlohmann::json& list, const std::string& parentPath,
                 std::vector<PrefabObject>& out) {
    out.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i)
      if (!ParseObject(list[i], parentPath, i, out[i])) return false;
    return true;
  }

  static std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
  }

  bool ParseObject(const nlohmann::json& j, const std::string& parentPath, size_t index,
                   PrefabObject& out) {
    // Stands in for the path until the name is known. The third child of "Map" is reported as
    // "Map/[2]" while its name is missing or not a string, and as "Map/Door" afterwards.
    const std::string unnamed = Join(parentPath, "[" + std::to_string(index) + "]");
    if (!j.is_object()) return Fail(unnamed, "", "expected an object" + fieldjson::Got(j));
    auto name = j.find("name");
    if (name == j.end()) return Fail(unnamed, "name", "missing field");
    if (!name->is_string())
      return Fail(unnamed, "name", "expected a string" + fieldjson::Got(*name));
    out.name = name->get<std::string>();
    const std::string path = Join(parentPath, out.name);

    static const char* const kKeys[] = {"name",      "id",         "active",  "layer",
                                        "transform", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
        return Fail(path, it.key(), "unknown field");

    // A fixed order, so that faults are reported the same way whatever the key order.
    if (auto id = j.find("id"); id != j.end())
      if (!ParseId(*id, path, "id", path, out.id)) return false;
    // An absent key leaves the default from PrefabObject. FromJson answers with the reason for a
    // failure, so an empty string means the value was stored.
    if (auto active = j.find("active"); active != j.end())
      if (std::string why = fieldjson::FromJson(*active, out.active); !why.empty())
        return Fail(path, "active", why);
    if (auto layer = j.find("layer"); layer != j.end())
      if (std::string why = fieldjson::FromJson(*layer, out.layer); !why.empty())
        return Fail(path, "layer", why);
    if (auto t = j.find("transform"); t != j.end())
      if (!ParseTransform(*t, path, out)) return false;
    if (auto c = j.find("components"); c != j.end())
      if (!ParseComponents(*c, path, out)) return false;
    // Children come last, so the ids of an object and its components are registered before those
    // below it. When a child repeats one, the error is placed on the child.
    if (auto children = j.find("children"); children != j.end()) {
      if (!children->is_array())
        return Fail(path, "children", "expected an array of objects" + fieldjson::Got(*children));
      if (!ParseList(*children, path, out.children)) return false;
    }
    return true;
  }

  bool ParseTransform(const nlohmann::json& t, const std::string& path, PrefabObject& out) {
    if (!t.is_object()) return Fail(path, "transform", "expected an object" + fieldjson::Got(t));
    for (auto it = t.begin(); it != t.end(); ++it) {
      const std::string& key = it.key();
      // Picks the vector to fill by key; null means the key is unknown. Parts not given keep their
      // defaults, so {"position": [1, 2, 3]} leaves the scale at 1, 1, 1.
      Vector3* target = key == "position"   ? &out.position
                        : key == "rotation" ? &out.eulerAngles
                        : key == "scale"    ? &out.scale
                                            : nullptr;
      if (!target) return Fail(path, "transform." + key, "unknown field");
      std::string why = fieldjson::FromJson(it.value(), *target);
      if (!why.empty()) return Fail(path, "transform." + key, why);
    }
    return true;
  }

  bool ParseComponents(const nlohmann::json& list, const std::string& path, PrefabObject& out) {
    if (!list.is_array())
      return Fail(path, "components", "expected an array of objects" + fieldjson::Got(list));
    out.components.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string field = "components[" + std::to_string(i) + "]";
      const nlohmann::json& c = list[i];
      PrefabComponent& pc = out.components[i];
      if (!c.is_object()) return Fail(path, field, "expected an object" + fieldjson::Got(c));
      auto type = c.find("type");
      if (type == c.end()) return Fail(path, field + ".type", "missing field");
      if (!type->is_string())
        return Fail(path, field + ".type", "expected a string" + fieldjson::Got(*type));
      // Find yields null for a name the registry does not know. Stopping here keeps a null type
      // out of the description; the lines below and the builder use the pointer.
      pc.type = m_registry.Find(type->get<std::string>());
      if (!pc.type)
        return Fail(path, field + ".type",
                    "unknown component type '" + type->get<std::string>() + "'");
      if (auto id = c.find("id"); id != c.end())
        if (!ParseId(*id, path, field + ".id", path + " (" + pc.type->name + ")", pc.id))
          return false;
      // A copy, so the description does not depend on the parsed document, which is gone once
      // Parse returns.
      pc.fields = c;
    }
    return true;
  }

  // Registers an id in the one map that objects and components share. `owner` is the text shown if
  // the id turns up again: if object "Door" has the id "door" and its first component repeats it,
  // the error names components[0].id on "Door" and says "duplicate id 'door' (also on Door)".
  bool ParseId(const nlohmann::json& v, const std::string& path, const std::string& field,
               const std::string& owner, std::string& out) {
    if (!v.is_string() || v.get<std::string>().empty())
      return Fail(path, field, "expected a non-empty string" + fieldjson::Got(v));
    out = v.get<std::string>();
    auto [it, inserted] = m_ids.emplace(out, owner);
    if (!inserted)
      return Fail(path, field, "duplicate id '" + out + "' (also on " + it->second + ")");
    return true;
  }

  // Returns false so that callers can write `return Fail(...)`. An error already recorded is kept,
  // so the first fault found is the one reported.
  bool Fail(const std::string& path, const std::string& field, std::string reason) {
    if (m_error.empty()) {
      m_error.file = m_prefab.m_source;
      m_error.objectPath = path;
      m_error.field = field;
      m_error.reason = std::move(reason);
    }
    return false;
  }

  Prefab& m_prefab;
  const ComponentRegistry& m_registry;
  // Id to the text naming its owner, filled over the whole document and needed only while parsing.
  std::unordered_map<std::string, std::string> m_ids;
  LoadError m_error;
};

PrefabLoadResult Prefab::LoadFile(const std::filesystem::path& file,
                                  const ComponentRegistry& registry) {
  PrefabLoadResult result;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = LoadError{file.string(), "", "", "cannot open the file"};
    return result;
  }
  // An empty file needs no case of its own: it gives an empty text, which Parse refuses as invalid
  // JSON.
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    result.error = LoadError{file.string(), "", "", "cannot read the file"};
    return result;
  }
  return Parse(text.str(), file.string(), registry);
}

PrefabLoadResult Prefab::Parse(std::string_view jsonText, const std::string& sourceName,
                               const ComponentRegistry& registry) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(jsonText);
  } catch (const nlohmann::json::exception& e) {
    // Not only parse errors: a number too large for a double is an out_of_range error.
    PrefabLoadResult result;
    result.error = LoadError{sourceName, "", "", std::string("invalid JSON: ") + e.what()};
    return result;
  }
  // Outside the try, so only faults of the text itself are reported as "invalid JSON".
  return FromJson(doc, sourceName, registry);
}

PrefabLoadResult Prefab::FromJson(const nlohmann::json& document, const std::string& sourceName,
                                  const ComponentRegistry& registry) {
  PrefabLoadResult result;
  // The constructor is private, so make_shared cannot reach it. The Prefab keeps the address of
  // the registry, which must therefore outlive it.
  std::shared_ptr<Prefab> prefab(new Prefab(sourceName, registry));
  PrefabParser parser(*prefab, registry);
  if (!parser.ParseDocument(document)) {
    result.error = parser.error();
    return result;
  }
  // The built objects are never taken from the builder; only its verdict matters here.
  ObjectBuilder trial(*prefab);
  if (!trial.Build()) {
    result.error = trial.error();
    return result;
  }
  // The only place where the prefab is set, so ok() is false on each earlier return. From here on
  // it is shared as const.
  result.prefab = std::move(prefab);
  return result;
}

}  // namespace engine
