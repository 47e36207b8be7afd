#pragma once

#include <LinearMath/btScalar.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <optional>

class btCollisionShape;

namespace engine {

// A collider shape as its collision tests see it: a core (a point, a segment or a box) grown by
// a radius. A sphere is a point grown by its radius, a capsule its axis segment grown by its
// radius, a box its extents less the collision margin grown by the margin (so its edges and
// corners are rounded by the margin, as in the convex tests). Two shapes are `radiusA + radiusB`
// apart when their cores touch, so the distance between two shapes is the distance between their
// cores less both radii: exact, cheap, and free of the iterations a general convex test needs.
// Internal to the physics module.
struct ConvexCore {
  enum class Kind : uint8_t { Point, Segment, Box };

  Kind kind = Kind::Point;
  btTransform pose = btTransform::getIdentity();  // world pose of the core's frame
  // Box: half extents of the core. Segment: (0, half length, 0), along the local Y axis.
  btVector3 half{0, 0, 0};
  btScalar radius = 0;

  // The core of a sphere, capsule (local Y axis) or box shape placed at `pose`; nothing for
  // other shapes.
  static std::optional<ConvexCore> Of(const btCollisionShape& shape, const btTransform& pose);

  // Distance between two shapes: negative when they overlap (its size is then how deep the cores
  // are inside each other's radii, not a penetration depth). Nothing for a pair of boxes, whose
  // core distance has no short exact form: those take the general test.
  static std::optional<btScalar> Distance(const ConvexCore& a, const ConvexCore& b);

  // The nearest points of two shapes: on the surface of each, with the unit normal pointing from
  // b to a and the distance as Distance gives it (negative: overlapping by that much). Nothing
  // for a pair of boxes, nor when the cores themselves touch, where no direction between them
  // can be told (a contact there needs the general test's penetration solver).
  struct Contact {
    btVector3 onA;
    btVector3 onB;
    btVector3 normal;
    btScalar distance = 0;
  };
  static std::optional<Contact> Nearest(const ConvexCore& a, const ConvexCore& b);
};

}  // namespace engine
