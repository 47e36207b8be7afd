#pragma once

// Shared pieces of the tests that load engine components from prefab text: a one-object prefab
// and the table of broken fields, each of which must fail the load naming the field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"

namespace testsupport {

struct BrokenFieldCase {
  const char* name;
  const char* component;  // the component's JSON object
  const char* field;      // "<Type>.<field>" the error must name
  const char* reason;     // a part of the error's reason
};

inline void PrintTo(const BrokenFieldCase& c, std::ostream* os) {
  *os << c.name;
}

// A prefab of one object named `objectName` carrying `component`.
inline std::string OneObjectPrefab(const std::string& objectName, const std::string& component) {
  return R"({"objects": [ {"name": ")" + objectName + R"(", "components": [ )" + component +
         " ]} ]}";
}

// Loading the case's component fails, naming the file, the object and the field.
inline void ExpectFailsNamingTheField(const engine::ComponentRegistry& registry,
                                      const BrokenFieldCase& c, const std::string& objectName) {
  engine::PrefabLoadResult loaded =
      engine::Prefab::Parse(OneObjectPrefab(objectName, c.component), "broken.json", registry);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error.file, "broken.json");
  EXPECT_EQ(loaded.error.objectPath, objectName);
  EXPECT_EQ(loaded.error.field, c.field);
  EXPECT_THAT(loaded.error.reason, ::testing::HasSubstr(c.reason));
}

}  // namespace testsupport
