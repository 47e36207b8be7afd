#pragma once

namespace engine {

// Identity numbers of render objects (materials, meshes): one counter for the whole run, so
// an id names one object and is never reused. Ids start at 1.
int NextRenderObjectId();

}  // namespace engine
