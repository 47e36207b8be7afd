/*
 * Answers point and path questions on a Detour navigation mesh. Both kinds of lookup go through
 * Nearest, which snaps a point onto a polygon within the search extents; FindPath then searches a
 * corridor of polygons between two snapped points and straightens it into corners. The polygon and
 * corner buffers are sized in the constructor and overwritten by each FindPath, so one object must
 * not run two path searches at the same time.
 */
#include "engine/nav/NavQuery.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

// Refs are held as unsigned int and their addresses go straight to Detour, so a Detour configured
// for 64-bit refs has to stop the build here.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "polygon refs are 32-bit");

// A search that runs out of nodes still yields a way to the best polygon reached, which FindPath
// reports as Partial.
constexpr int kMaxSearchNodes = 2048;

// Detour returns the nearest polygon among those whose bounds touch the search box, and its
// nearest point can lie outside the box; such a point is not "near".
bool WithinBox(const Vector3& center, const Vector3& halfExtents, const float* p) {
  return std::abs(p[0] - center.x) <= halfExtents.x && std::abs(p[1] - center.y) <= halfExtents.y &&
         std::abs(p[2] - center.z) <= halfExtents.z;
}

}  // namespace

// At least one polygon and two corners (start and end) are kept whatever the caller asks for. A
// corner takes three floats, so 256 corners need 768.
NavQuery::NavQuery(const NavMesh& mesh, int maxPathPolygons, int maxCorners)
    : m_query(dtAllocNavMeshQuery(), &dtFreeNavMeshQuery),
      m_filter(std::make_unique<dtQueryFilter>()),
      m_polys(static_cast<std::size_t>(std::max(maxPathPolygons, 1))),
      m_straight(3 * static_cast<std::size_t>(std::max(maxCorners, 2))) {
  if (!m_query || dtStatusFailed(m_query->init(mesh.Detour(), kMaxSearchNodes))) {
    throw std::runtime_error("navigation query: Detour could not initialise its search");
  }
}

NavQuery::~NavQuery() = default;

bool NavQuery::Nearest(const Vector3& point, unsigned int& ref, Vector3& nearest) const {
  ref = 0;
  float found[3];
  const dtStatus status =
      m_query->findNearestPoly(&point.x, &m_extents.x, m_filter.get(), &ref, found);
  // Detour also reports success when it finds no polygon, with ref left at 0, so ref is tested
  // before the found point is read.
  if (dtStatusFailed(status) || ref == 0 || !WithinBox(point, m_extents, found)) {
    ref = 0;
    return false;
  }
  nearest = Vector3(found[0], found[1], found[2]);
  return true;
}

bool NavQuery::FindNearestPoint(const Vector3& point, Vector3& nearest) const {
  unsigned int ref = 0;
  return Nearest(point, ref, nearest);
}

NavPathStatus NavQuery::FindPath(const Vector3& start, const Vector3& end,
                                 std::vector<Vector3>& corners) {
  corners.clear();
  unsigned int startRef = 0;
  unsigned int endRef = 0;
  Vector3 from;
  Vector3 to;
  if (!Nearest(start, startRef, from)) return NavPathStatus::StartOffMesh;
  if (!Nearest(end, endRef, to)) return NavPathStatus::EndOffMesh;

  int polyCount = 0;
  const dtStatus pathStatus =
      m_query->findPath(startRef, endRef, &from.x, &to.x, m_filter.get(), m_polys.data(),
                        &polyCount, static_cast<int>(m_polys.size()));
  if (dtStatusFailed(pathStatus) || polyCount == 0) return NavPathStatus::NoPath;
  // Comparing the last polygon with endRef also catches a corridor that was cut off because
  // m_polys was full.
  const bool partial = dtStatusDetail(pathStatus, DT_PARTIAL_RESULT) ||
                       m_polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
  if (partial) {
    // Aim for the point of the last reached polygon closest to the requested end.
    float clamped[3];
    m_query->closestPointOnPoly(m_polys[static_cast<std::size_t>(polyCount - 1)], &to.x, clamped,
                                nullptr);
    to = Vector3(clamped[0], clamped[1], clamped[2]);
  }

  int cornerCount = 0;
  const int maxCorners = static_cast<int>(m_straight.size() / 3);
  m_query->findStraightPath(&from.x, &to.x, m_polys.data(), polyCount, m_straight.data(), nullptr,
                            nullptr, &cornerCount, maxCorners);
  for (int i = 0; i < cornerCount; ++i) {
    corners.emplace_back(m_straight[3 * i], m_straight[3 * i + 1], m_straight[3 * i + 2]);
  }
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavQuery::PathLength(std::span<const Vector3> corners) {
  float length = 0.0f;
  // Starting at the second corner makes an empty or one-corner path 0 long. Corners (0,0,0),
  // (3,0,0), (3,0,4) give 3 + 4 = 7.
  for (std::size_t i = 1; i < corners.size(); ++i)
    length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

}  // namespace engine
