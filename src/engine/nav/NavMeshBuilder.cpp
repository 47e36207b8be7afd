/*
 * Bakes walkable floor triangles and box tops, minus obstacle boxes, into a single Detour tile.
 * Build validates settings and input first, since the later steps index and divide without checks
 * of their own. A Bake object then gathers the triangles, voxelises them, cuts out the obstacles,
 * shrinks the area by the agent radius and traces it into polygons. Each stage reads what the one
 * before left in the members, so their order is fixed. A failing stage records a reason and
 * returns false, which ends the run, and Build logs the outcome either way.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr unsigned short kWalkFlag = 1;  // every walkable polygon; queries include it
constexpr int kVertsPerPoly = 6;         // Detour's limit per polygon
// Polygons refer to vertices by 16-bit index and 0xffff marks an unused corner, so a mesh must
// stay below this count.
constexpr int kMaxTileVertices = 0xffff;

// Collects Recast's error messages so a failed bake says why.
class BuildContext : public rcContext {
 public:
  // The base constructor switches logging and timing on together; only the log is wanted here.
  BuildContext() : rcContext(true) { enableTimer(false); }
  const std::string& Errors() const { return m_errors; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!m_errors.empty()) m_errors += "; ";
    m_errors.append(msg, static_cast<std::size_t>(len));
  }

 private:
  std::string m_errors;
};

// Recast objects come from its own allocator and must go back through the matching rcFree call, so
// each type gets a deleter for its unique_ptr.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Walkable triangles gathered from the input, in Recast's flat layout.
struct FloorSoup {
  // Three floats per vertex, three vertex indices per triangle and one area per triangle; the
  // counts below are derived from these lengths.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  int VertexCount() const { return static_cast<int>(verts.size() / 3); }
  int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An empty string means the box is good. Finiteness is tested first because NaN would pass the `<
// 0` tests. Zero extents are accepted, so a floor box may be a flat plate.
std::string CheckBox(const NavBox& box, const char* kind, std::size_t index) {
  if (!Finite(box.center) || !Finite(box.halfExtents) || !std::isfinite(box.yawDegrees)) {
    return fmt::format("{} {}: non-finite centre, half extents or yaw", kind, index);
  }
  if (box.halfExtents.x < 0.0f || box.halfExtents.y < 0.0f || box.halfExtents.z < 0.0f) {
    return fmt::format("{} {}: half extents must not be negative", kind, index);
  }
  return {};
}

std::string CheckSettings(const NavBuildSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
  if (!positive(s.cellSize)) return "settings: cellSize must be positive";
  if (!positive(s.cellHeight)) return "settings: cellHeight must be positive";
  if (!nonNegative(s.agentRadius)) return "settings: agentRadius must not be negative";
  if (!positive(s.agentHeight)) return "settings: agentHeight must be positive";
  if (!nonNegative(s.agentMaxClimb)) return "settings: agentMaxClimb must not be negative";
  // Both ends are excluded: at 90 degrees the cosine limit would fall to about zero and even walls
  // would count as floor.
  if (!std::isfinite(s.agentMaxSlope) || s.agentMaxSlope <= 0.0f || s.agentMaxSlope >= 90.0f) {
    return "settings: agentMaxSlope must lie between 0 and 90 degrees";
  }
  if (!nonNegative(s.regionMinSize) || !nonNegative(s.regionMergeSize) ||
      !nonNegative(s.edgeMaxLength) || !nonNegative(s.edgeMaxError) ||
      !nonNegative(s.detailSampleDistance) || !nonNegative(s.detailSampleMaxError)) {
    return "settings: region, edge and detail values must not be negative";
  }
  if (s.maxGridCells <= 0) return "settings: maxGridCells must be positive";
  return {};
}

std::string CheckInput(const NavBuildInput& input) {
  if (input.floorIndices.size() % 3 != 0) {
    return fmt::format("floor indices: {} is not a multiple of 3", input.floorIndices.size());
  }
  for (std::size_t i = 0; i < input.floorVertices.size(); ++i) {
    if (!Finite(input.floorVertices[i])) return fmt::format("floor vertex {}: not finite", i);
  }
  // A wide signed type lets the int indices be compared with the count without a sign conversion.
  const auto vertexCount = static_cast<long long>(input.floorVertices.size());
  for (std::size_t i = 0; i < input.floorIndices.size(); ++i) {
    const int index = input.floorIndices[i];
    if (index < 0 || index >= vertexCount) {
      // Three indices make a triangle, so a bad index at position 7 is reported as triangle 2.
      return fmt::format("floor triangle {}: index {} out of range ({} vertices)", i / 3, index,
                         vertexCount);
    }
  }
  for (std::size_t i = 0; i < input.floorBoxes.size(); ++i) {
    if (std::string e = CheckBox(input.floorBoxes[i], "floor box", i); !e.empty()) return e;
  }
  for (std::size_t i = 0; i < input.obstacles.size(); ++i) {
    if (std::string e = CheckBox(input.obstacles[i], "obstacle box", i); !e.empty()) return e;
  }
  // Obstacles only take floor away, so on their own they leave nothing to bake.
  if (input.floorIndices.empty() && input.floorBoxes.empty()) {
    return "no walkable floor geometry (empty input: give floor triangles or floor boxes)";
  }
  return {};
}

// Corners of a box face at height `y` above (or below) its centre, in order around the face.
void BoxCorners(const NavBox& box, float y, Vector3 (&out)[4]) {
  const Quaternion turn = glm::angleAxis(glm::radians(box.yawDegrees), Vector3(0.0f, 1.0f, 0.0f));
  const float hx = box.halfExtents.x;
  const float hz = box.halfExtents.z;
  // The corners run around the edge, not across it: GatherFloor splits the face along one diagonal
  // and Recast treats the four points as a polygon outline, and both would go wrong with a crossed
  // order.
  const Vector3 local[4] = {{-hx, y, -hz}, {-hx, y, hz}, {hx, y, hz}, {hx, y, -hz}};
  for (int i = 0; i < 4; ++i) out[i] = box.center + turn * local[i];
}

void PushVertex(FloorSoup& soup, const Vector3& v) {
  soup.verts.push_back(v.x);
  soup.verts.push_back(v.y);
  soup.verts.push_back(v.z);
}

// Floors may come with either winding: a triangle is walkable when its plane is within the
// slope limit of horizontal, whichever way it faces.
unsigned char TriangleArea(const FloorSoup& soup, int t, float cosSlope) {
  // `tris` holds vertex numbers, and each vertex takes three floats, hence the outer factor of 3.
  const float* a = &soup.verts[3 * soup.tris[3 * t]];
  const float* b = &soup.verts[3 * soup.tris[3 * t + 1]];
  const float* c = &soup.verts[3 * soup.tris[3 * t + 2]];
  const Vector3 n = glm::cross(Vector3(b[0] - a[0], b[1] - a[1], b[2] - a[2]),
                               Vector3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
  const float length = glm::length(n);
  // A triangle with hardly any area has no usable normal and is left unwalkable.
  if (length <= 1e-12f) return RC_NULL_AREA;
  // |n.y| / length is the cosine of the tilt, compared here without dividing. With a limit of 45
  // degrees (0.707) a tilt of 30 passes at 0.866 and one of 60 fails at 0.5.
  return std::abs(n.y) >= cosSlope * length ? RC_WALKABLE_AREA : RC_NULL_AREA;
}

FloorSoup GatherFloor(const NavBuildInput& input, const NavBuildSettings& settings) {
  FloorSoup soup;
  soup.verts.reserve(3 * (input.floorVertices.size() + 4 * input.floorBoxes.size()));
  soup.tris.reserve(input.floorIndices.size() + 6 * input.floorBoxes.size());
  // The input vertices go in first so that the input indices fit unchanged; box corners are
  // appended after them and numbered from `base`.
  for (const Vector3& v : input.floorVertices) PushVertex(soup, v);
  soup.tris.assign(input.floorIndices.begin(), input.floorIndices.end());
  for (const NavBox& box : input.floorBoxes) {
    Vector3 top[4];
    BoxCorners(box, box.halfExtents.y, top);
    const int base = soup.VertexCount();
    for (const Vector3& v : top) PushVertex(soup, v);
    // Two triangles sharing the diagonal from the first corner to the third: with base 8 they are
    // 8, 9, 10 and 8, 10, 11.
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    soup.tris.insert(soup.tris.end(), quad, quad + 6);
  }
  const float cosSlope = std::cos(glm::radians(settings.agentMaxSlope));
  soup.areas.resize(static_cast<std::size_t>(soup.TriangleCount()));
  for (int t = 0; t < soup.TriangleCount(); ++t) soup.areas[t] = TriangleArea(soup, t, cosSlope);
  return soup;
}

rcConfig MakeConfig(const NavBuildSettings& s, const FloorSoup& soup) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // World sizes become whole cells, rounded to the stricter side: height and radius up, climb
  // down. With a cell height of 0.3, a height of 2.0 needs 7 cells and a climb of 0.4 allows 1;
  // with a cell size of 0.25, a radius of 0.4 takes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square in cells while Recast wants an area, so 8 becomes 64
  // cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = kVertsPerPoly;
  // Sample distances under 0.9 cells become 0, which turns interior height sampling off; 6 with a
  // cell size of 0.25 gives 1.5 units.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  // The bounds come from the floor vertices alone, including those no triangle uses; obstacles do
  // not widen the grid.
  rcCalcBounds(soup.verts.data(), soup.VertexCount(), cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// Removes the floor under each obstacle: every floor span whose standing space (floor to
// floor + agent height) overlaps the box. Done before erosion so agents keep their radius
// away from obstacles as they do from walls.
void MarkObstacles(rcContext& ctx, const NavBuildInput& input, float agentHeight,
                   rcCompactHeightfield& chf) {
  for (const NavBox& box : input.obstacles) {
    Vector3 corners[4];
    // The height passed here does not matter, since Recast takes the outline from x and z and the
    // vertical range from hmin and hmax.
    BoxCorners(box, 0.0f, corners);
    float verts[12];
    for (int i = 0; i < 4; ++i) {
      verts[3 * i] = corners[i].x;
      verts[3 * i + 1] = corners[i].y;
      verts[3 * i + 2] = corners[i].z;
    }
    // Lowering the bottom by the agent height catches floors under a raised box. For a box from
    // 1.5 to 2.5 and an agent of height 2 the range is -0.5 to 2.5, so a floor at 0 is removed
    // because the agent's head would hit the box.
    const float hmin = box.center.y - box.halfExtents.y - agentHeight;
    const float hmax = box.center.y + box.halfExtents.y;
    rcMarkConvexPolyArea(&ctx, verts, 4, hmin, hmax, RC_NULL_AREA, chf);
  }
}

class Bake {
 public:
  Bake(const NavBuildInput& input, const NavBuildSettings& settings)
      : m_input(input), m_settings(settings) {}

  NavMeshResult Run() {
    NavMeshResult result;
    const FloorSoup soup = GatherFloor(m_input, m_settings);
    m_cfg = MakeConfig(m_settings, soup);
    // Checked before any grid is allocated, and multiplied as long long because 50000 x 50000
    // cells already overflow a 32-bit int.
    if (static_cast<long long>(m_cfg.width) * m_cfg.height > m_settings.maxGridCells) {
      result.error =
          fmt::format("grid of {} x {} cells exceeds the limit of {} cells (raise cellSize)",
                      m_cfg.width, m_cfg.height, m_settings.maxGridCells);
      return result;
    }
    // The cell count is rounded, so a floor thinner than half a cell also ends up here: 0.1 wide
    // at a cell size of 0.25 gives 0 cells.
    if (m_cfg.width <= 0 || m_cfg.height <= 0) {
      result.error = "floor geometry has no extent on the ground plane";
      return result;
    }
    // The chain stops at the first stage that fails, so m_error names that stage and Recast's own
    // messages add the detail.
    if (!Rasterize(soup) || !BuildRegions() || !BuildPolygons()) {
      result.error = m_error;
      if (!m_ctx.Errors().empty()) result.error += " (Recast: " + m_ctx.Errors() + ")";
      return result;
    }
    return CreateDetourData();
  }

 private:
  // Returns false so that a stage can record its reason and leave in one statement.
  bool Fail(const char* what) {
    m_error = what;
    return false;
  }

  bool Rasterize(const FloorSoup& soup) {
    m_solid.reset(rcAllocHeightfield());
    if (!m_solid) return Fail("out of memory for the heightfield");
    if (!rcCreateHeightfield(&m_ctx, *m_solid, m_cfg.width, m_cfg.height, m_cfg.bmin, m_cfg.bmax,
                             m_cfg.cs, m_cfg.ch)) {
      return Fail("could not create the heightfield");
    }
    if (!rcRasterizeTriangles(&m_ctx, soup.verts.data(), soup.VertexCount(), soup.tris.data(),
                              soup.areas.data(), soup.TriangleCount(), *m_solid,
                              m_cfg.walkableClimb)) {
      return Fail("could not rasterize the floor triangles");
    }
    // This filter can make low steps walkable again, while the next two only take walkability
    // away. Running it first means that the spans it adds are still tested for drops and headroom.
    rcFilterLowHangingWalkableObstacles(&m_ctx, m_cfg.walkableClimb, *m_solid);
    rcFilterLedgeSpans(&m_ctx, m_cfg.walkableHeight, m_cfg.walkableClimb, *m_solid);
    rcFilterWalkableLowHeightSpans(&m_ctx, m_cfg.walkableHeight, *m_solid);
    return true;
  }

  bool BuildRegions() {
    m_chf.reset(rcAllocCompactHeightfield());
    if (!m_chf) return Fail("out of memory for the compact heightfield");
    if (!rcBuildCompactHeightfield(&m_ctx, m_cfg.walkableHeight, m_cfg.walkableClimb, *m_solid,
                                   *m_chf)) {
      return Fail("could not build the compact heightfield");
    }
    // The compact form replaces the solid one from here on, so its memory is released before the
    // heavier steps.
    m_solid.reset();
    MarkObstacles(m_ctx, m_input, m_settings.agentHeight, *m_chf);
    if (!rcErodeWalkableArea(&m_ctx, m_cfg.walkableRadius, *m_chf)) {
      return Fail("could not erode the walkable area by the agent radius");
    }
    // The region builder grows its regions from this field, so it has to be computed after the
    // erosion has settled the final area.
    if (!rcBuildDistanceField(&m_ctx, *m_chf)) return Fail("could not build the distance field");
    // The 0 is the border size: a lone tile has no neighbours to overlap with.
    if (!rcBuildRegions(&m_ctx, *m_chf, 0, m_cfg.minRegionArea, m_cfg.mergeRegionArea)) {
      return Fail("could not build regions");
    }
    return true;
  }

  bool BuildPolygons() {
    m_cset.reset(rcAllocContourSet());
    m_pmesh.reset(rcAllocPolyMesh());
    m_dmesh.reset(rcAllocPolyMeshDetail());
    if (!m_cset || !m_pmesh || !m_dmesh) return Fail("out of memory for the polygon mesh");
    // Contours follow the region borders, so BuildRegions must have run. The compact heightfield
    // stays alive beyond this call because the detail mesh samples its heights.
    if (!rcBuildContours(&m_ctx, *m_chf, m_cfg.maxSimplificationError, m_cfg.maxEdgeLen, *m_cset)) {
      return Fail("could not trace contours");
    }
    if (!rcBuildPolyMesh(&m_ctx, *m_cset, m_cfg.maxVertsPerPoly, *m_pmesh)) {
      return Fail("could not build the polygon mesh");
    }
    if (!rcBuildPolyMeshDetail(&m_ctx, *m_pmesh, *m_chf, m_cfg.detailSampleDist,
                               m_cfg.detailSampleMaxError, *m_dmesh)) {
      return Fail("could not build the detail mesh");
    }
    // Recast can finish without a single polygon and still report success, so an empty result is
    // caught here before it reaches Detour.
    if (m_pmesh->npolys == 0) {
      return Fail("no walkable area is left once obstacles and the agent radius are taken away");
    }
    if (m_pmesh->nverts >= kMaxTileVertices) {
      return Fail("the mesh has too many vertices for one tile (raise cellSize)");
    }
    // Recast allocates the flags but leaves filling them to the caller. A polygon with flags 0
    // matches no include mask, so queries would pass over it.
    for (int i = 0; i < m_pmesh->npolys; ++i) {
      m_pmesh->flags[i] = m_pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }
    return true;
  }

  // Recast puts a walkable surface on top of the voxel holding it, up to one cell height
  // above the geometry (a whole cell for the lowest floor). Moving the tile down one cell
  // puts the lowest floor exactly on its geometry and keeps others within a cell below.
  void LowerByOneCell() {
    // Polygon vertices are stored as cell offsets from bmin and move along with it, but detail
    // vertices are world positions and must be shifted one by one. With a cell height of 0.2, a
    // lowest floor at 0 comes out at 0.2 and returns to 0. A second call would sink the mesh by
    // another cell.
    m_pmesh->bmin[1] -= m_cfg.ch;
    m_pmesh->bmax[1] -= m_cfg.ch;
    for (int i = 0; i < m_dmesh->nverts; ++i) m_dmesh->verts[3 * i + 1] -= m_cfg.ch;
  }

  NavMeshResult CreateDetourData() {
    // Must come before the bounds are copied into the parameters below.
    LowerByOneCell();
    // The struct only points into the two meshes, which the members keep alive until the tile is
    // made. Fields not set here stay zero, so the tile has no off-mesh links.
    dtNavMeshCreateParams params{};
    params.verts = m_pmesh->verts;
    params.vertCount = m_pmesh->nverts;
    params.polys = m_pmesh->polys;
    params.polyAreas = m_pmesh->areas;
    params.polyFlags = m_pmesh->flags;
    params.polyCount = m_pmesh->npolys;
    params.nvp = m_pmesh->nvp;
    params.detailMeshes = m_dmesh->meshes;
    params.detailVerts = m_dmesh->verts;
    params.detailVertsCount = m_dmesh->nverts;
    params.detailTris = m_dmesh->tris;
    params.detailTriCount = m_dmesh->ntris;
    // Detour takes these three in world units, unlike the cell counts in m_cfg, so NavMesh::Info
    // reports the sizes as they were asked for.
    params.walkableHeight = m_settings.agentHeight;
    params.walkableRadius = m_settings.agentRadius;
    params.walkableClimb = m_settings.agentMaxClimb;
    rcVcopy(params.bmin, m_pmesh->bmin);
    rcVcopy(params.bmax, m_pmesh->bmax);
    params.cs = m_cfg.cs;
    params.ch = m_cfg.ch;
    // The tree lets queries find nearby polygons without testing the whole tile.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
      NavMeshResult result;
      result.error = "Detour could not create the tile data";
      return result;
    }
    // Ownership of the block passes on here even if loading fails, so there is nothing to free
    // afterwards.
    return NavMesh::FromTileData(data, size);
  }

  // Held by reference, so the input and settings must outlive the Bake; Build creates and runs it
  // within one expression.
  const NavBuildInput& m_input;
  const NavBuildSettings& m_settings;
  BuildContext m_ctx;
  rcConfig m_cfg{};
  std::string m_error;
  // The working data lives in owning pointers, so an early return from a stage leaks nothing.
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> m_solid;
  std::unique_ptr<rcCompactHeightfield, CompactDeleter> m_chf;
  std::unique_ptr<rcContourSet, ContourDeleter> m_cset;
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> m_pmesh;
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> m_dmesh;
};

}  // namespace

NavMeshResult NavMeshBuilder::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
  NavMeshResult result;
  if (std::string e = CheckSettings(settings); !e.empty()) {
    result.error = e;
  } else if (e = CheckInput(input); !e.empty()) {
    result.error = e;
  } else {
    result = Bake(input, settings).Run();
  }
  if (!result) {
    // The prefix is added before logging so that the log and the caller get the same text.
    result.error = "navigation mesh build failed: " + result.error;
    Log::EngineError("{}", result.error);
    return result;
  }
  Log::EngineInfo("navigation mesh baked: {} polygons around {} obstacles",
                  result.mesh->Info().polygonCount, input.obstacles.size());
  return result;
}

}  // namespace engine
