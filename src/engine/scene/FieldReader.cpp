/*
 * Converts JSON values to engine types and reads an object's fields on behalf of component
 * readers. Each conversion returns an empty string on success or the reason for refusal. Failures
 * go to the ObjectBuilder, which also answers ok(), so readers sharing a builder stop together.
 * Field names are noted as they are taken, and CheckAllRead later compares them with the object's
 * keys, so it belongs after the reads.
 */
#include "engine/scene/FieldReader.h"

#include <algorithm>
#include <cctype>

#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace fieldjson {
namespace {

// The array must have exactly N entries. A bad entry stops the loop with earlier ones already
// written to out, so callers copy the result only when the returned string is empty.
template <size_t N>
std::string ReadFloats(const nlohmann::json& j, float (&out)[N]) {
  if (!j.is_array() || j.size() != N)
    return "expected an array of " + std::to_string(N) + " numbers" + Got(j);
  for (size_t i = 0; i < N; ++i) {
    if (!j[i].is_number()) return "[" + std::to_string(i) + "]: expected a number" + Got(j[i]);
    out[i] = j[i].get<float>();
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a non-ASCII char could give.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes 7 or 9 characters, '#' included. "#ff8000" runs the loop three times and gives 1, 128 /
// 255 (about 0.502) and 0, with alpha left at 1. out is written only once every digit has parsed.
bool ParseHexColor(const std::string& text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = HexDigit(text[1 + i * 2]);
    const int lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color{channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace

// Starts with a comma because it is appended to an "expected ..." message.
std::string Got(const nlohmann::json& j) {
  return std::string(", got ") + j.type_name();
}

std::string FromJson(const nlohmann::json& j, bool& out) {
  if (!j.is_boolean()) return "expected a boolean" + Got(j);
  out = j.get<bool>();
  return {};
}

std::string FromJson(const nlohmann::json& j, float& out) {
  // Integers pass too, so a file may write 1 for 1.0.
  if (!j.is_number()) return "expected a number" + Got(j);
  out = j.get<float>();
  return {};
}

std::string FromJson(const nlohmann::json& j, double& out) {
  if (!j.is_number()) return "expected a number" + Got(j);
  out = j.get<double>();
  return {};
}

std::string FromJson(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return "expected a string" + Got(j);
  out = j.get<std::string>();
  return {};
}

std::string FromJson(const nlohmann::json& j, Vector2& out) {
  float v[2];
  std::string why = ReadFloats(j, v);
  if (why.empty()) out = Vector2(v[0], v[1]);
  return why;
}

std::string FromJson(const nlohmann::json& j, Vector3& out) {
  float v[3];
  std::string why = ReadFloats(j, v);
  if (why.empty()) out = Vector3(v[0], v[1], v[2]);
  return why;
}

std::string FromJson(const nlohmann::json& j, Vector4& out) {
  float v[4];
  std::string why = ReadFloats(j, v);
  if (why.empty()) out = Vector4(v[0], v[1], v[2], v[3]);
  return why;
}

// Rotations are written as three angles, not four quaternion components; a four-number array is
// refused by the Vector3 conversion.
std::string FromJson(const nlohmann::json& j, Quaternion& out) {
  Vector3 euler;
  std::string why = FromJson(j, euler);
  if (!why.empty()) return "expected Euler angles in degrees: " + why;
  out = Transform::Euler(euler);
  return {};
}

std::string FromJson(const nlohmann::json& j, Color& out) {
  static const std::string kExpected =
      "expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\")";
  if (j.is_string()) {
    if (ParseHexColor(j.get<std::string>(), out)) return {};
    return kExpected + ", got \"" + j.get<std::string>() + "\"";
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return kExpected + Got(j);
  // Alpha keeps this 1 when the array has three entries. Numbers are taken as written, with no
  // clamping or division by 255, unlike the hex form.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return kExpected + ": [" + std::to_string(i) + "]" + Got(j[i]);
    c[i] = j[i].get<float>();
  }
  out = Color{c[0], c[1], c[2], c[3]};
  return {};
}

}  // namespace fieldjson

namespace detail {
std::string TypeLabel(const ObjectBuilder& builder, std::type_index type) {
  return builder.TypeLabel(type);
}
}  // namespace detail

FieldReader::FieldReader(const nlohmann::json& object, ObjectBuilder& builder,
                         std::string objectPath, std::string fieldPrefix)
    : m_object(object),
      m_builder(builder),
      m_objectPath(std::move(objectPath)),
      m_prefix(std::move(fieldPrefix)) {}

bool FieldReader::ok() const {
  return !m_builder.failed();
}

bool FieldReader::Has(std::string_view name) const {
  return m_object.is_object() && m_object.contains(name);
}

// Returns null both for an absent field and after any earlier failure, so the first error is not
// followed by others from here. Only a required field's absence is itself a failure.
const nlohmann::json* FieldReader::Take(std::string_view name, bool required) {
  if (!ok()) return nullptr;
  auto it = m_object.find(name);
  if (it == m_object.end()) {
    if (required) FailField(FieldPath(name), "missing field");
    return nullptr;
  }
  // Noted before the value is converted, so CheckAllRead counts the field as known whatever its
  // type.
  m_read.emplace_back(name);
  return &*it;
}

bool FieldReader::Fail(std::string_view name, std::string reason) {
  return FailField(FieldPath(name), std::move(reason));
}

// Returns false in every case, so callers can report and return in one statement.
bool FieldReader::FailField(const std::string& field, std::string reason) {
  m_builder.Fail(m_objectPath, field, std::move(reason));
  return false;
}

// Hands the id and the assign callback to the builder without calling assign here. For null
// nothing is queued, so the target keeps its value. An extra key beside "ref" is refused.
bool FieldReader::QueueRef(const std::string& field, const nlohmann::json& value, Assign assign) {
  if (value.is_null()) return true;  // an explicit "no reference"
  static const std::string kExpected = "expected a reference {\"ref\": \"<id>\"} or null";
  if (!value.is_object() || value.size() != 1 || !value.contains("ref"))
    return FailField(field, kExpected + fieldjson::Got(value));
  const nlohmann::json& id = value.at("ref");
  if (!id.is_string() || id.get<std::string>().empty())
    return FailField(field, kExpected + ": the id must be a non-empty string");
  m_builder.QueueReference(id.get<std::string>(), m_objectPath, field, std::move(assign));
  return true;
}

// Reports the first key that was neither taken nor listed in ignored, which catches misspelt
// optional fields: "colour" in place of "color" would otherwise be skipped silently.
bool FieldReader::CheckAllRead(std::initializer_list<std::string_view> ignored) {
  if (!ok()) return false;
  for (auto it = m_object.begin(); it != m_object.end(); ++it) {
    const std::string& key = it.key();
    if (std::find(ignored.begin(), ignored.end(), key) != ignored.end()) continue;
    if (std::find(m_read.begin(), m_read.end(), key) != m_read.end()) continue;
    return FailField(FieldPath(key), "unknown field");
  }
  return true;
}

}  // namespace engine
