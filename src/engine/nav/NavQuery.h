#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMesh;

enum class NavPathStatus {
  Complete,      // the corners end at the requested end point (snapped onto the mesh)
  Partial,       // the end is unreachable: the corners end at the closest reachable point
  StartOffMesh,  // no mesh within the search extents of the start
  EndOffMesh,    // no mesh within the search extents of the end
  NoPath,        // Detour's search failed outright
};

// Path and point queries on a navigation mesh: nearest point, corner path between two points
// and its length. Scratch buffers are kept between calls, so repeated queries do not allocate
// once the caller's corner vector has grown to fit.
class NavQuery {
 public:
  // `maxPathPolygons` bounds the polygon corridor of one path, `maxCorners` its corner list.
  explicit NavQuery(const NavMesh& mesh, int maxPathPolygons = 512, int maxCorners = 256);
  ~NavQuery();
  NavQuery(const NavQuery&) = delete;
  NavQuery& operator=(const NavQuery&) = delete;

  // How far around a point (half size per axis) a mesh polygon is looked for.
  void SetSearchExtents(const Vector3& halfExtents) { m_extents = halfExtents; }
  const Vector3& SearchExtents() const { return m_extents; }

  // The closest point on the mesh within the search extents; false when there is none.
  bool FindNearestPoint(const Vector3& point, Vector3& nearest) const;

  // Fills `corners` with the straightened path from `start` to `end`, both snapped onto the
  // mesh; the first corner is the start and the last the (reached) end. Cleared on failure.
  NavPathStatus FindPath(const Vector3& start, const Vector3& end, std::vector<Vector3>& corners);

  // Length of the polyline through `corners`.
  static float PathLength(std::span<const Vector3> corners);

 private:
  bool Nearest(const Vector3& point, unsigned int& ref, Vector3& nearest) const;

  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> m_query;
  std::unique_ptr<dtQueryFilter> m_filter;
  Vector3 m_extents{1.5f, 2.0f, 1.5f};
  std::vector<unsigned int> m_polys;
  std::vector<float> m_straight;
};

}  // namespace engine
