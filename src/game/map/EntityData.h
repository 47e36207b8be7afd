#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace game {

// State record of one shown entity. Entities get it as show user data, as a
// std::shared_ptr<EntityData> (the record's own type is found with dynamic_pointer_cast), or as
// an EntityData* borrowed from an owner that keeps the record, held by a std::shared_ptr, until
// the show completes or is cancelled: a pointer fits inside std::any, so showing allocates
// nothing, where a shared_ptr in a std::any is a heap copy per show.
class EntityData : public std::enable_shared_from_this<EntityData> {
 public:
  EntityData(int entityId, std::string assetPath)
      : m_Id(entityId), m_AssetPath(std::move(assetPath)) {}
  virtual ~EntityData() = default;

  int Id() const { return m_Id; }
  const std::string& AssetPath() const { return m_AssetPath; }
  const engine::Vector3& Position() const { return m_Position; }
  void Position(const engine::Vector3& position) { m_Position = position; }
  const engine::Quaternion& Rotation() const { return m_Rotation; }
  void Rotation(const engine::Quaternion& rotation) { m_Rotation = rotation; }

 protected:
  int m_Id;
  std::string m_AssetPath;
  engine::Vector3 m_Position{0.0f, 0.0f, 0.0f};
  engine::Quaternion m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
