#include "engine/physics/ConvexCore.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Below this squared length a segment is taken as a point.
constexpr btScalar kDegenerate = btScalar(1.0e-12);

btScalar Clamp01(btScalar v) {
  return std::min(std::max(v, btScalar(0)), btScalar(1));
}

struct Segment {
  btVector3 from;
  btVector3 to;
};

// A point is a segment of no length.
Segment WorldSegment(const ConvexCore& c) {
  if (c.kind == ConvexCore::Kind::Point) return {c.pose.getOrigin(), c.pose.getOrigin()};
  const btVector3 up(0, c.half.y(), 0);
  return {c.pose * -up, c.pose * up};
}

// The nearest points of two segments, as parameters along each.
struct SegmentParameters {
  btScalar s = 0;
  btScalar t = 0;
};

// Closest approach of two segments: clamp the parameter of the unbounded closest points into
// [0, 1] on one segment, project back onto the other, clamp again.
SegmentParameters NearestOnSegments(const Segment& p, const Segment& q) {
  const btVector3 d1 = p.to - p.from;
  const btVector3 d2 = q.to - q.from;
  const btVector3 r = p.from - q.from;
  const btScalar a = d1.dot(d1);
  const btScalar e = d2.dot(d2);
  const btScalar f = d2.dot(r);
  btScalar s = 0;
  btScalar t = 0;
  if (a <= kDegenerate && e <= kDegenerate) return {};
  if (a <= kDegenerate) {
    t = Clamp01(f / e);
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kDegenerate) {
      s = Clamp01(-c / a);
    } else {
      const btScalar b = d1.dot(d2);
      const btScalar denom = a * e - b * b;
      s = denom > 0 ? Clamp01((b * f - c * e) / denom) : btScalar(0);
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  return {s, t};
}

btScalar SegmentSegmentDistance(const Segment& p, const Segment& q) {
  const SegmentParameters n = NearestOnSegments(p, q);
  return ((p.from + (p.to - p.from) * n.s) - (q.from + (q.to - q.from) * n.t)).length();
}

// How far coordinate x lies outside [-h, h] (signed: negative below), 0 inside.
btScalar Outside(btScalar x, btScalar h) {
  if (x > h) return x - h;
  if (x < -h) return x + h;
  return 0;
}

btScalar SquaredOutside(const btVector3& p, const btVector3& half) {
  btScalar sum = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar o = Outside(p[i], half[i]);
    sum += o * o;
  }
  return sum;
}

// Distance from a segment (in the box's frame) to an axis-aligned box centred at the origin.
// The squared distance along the segment, f(t), is convex and piecewise quadratic; its slope is
// piecewise linear and never decreasing, with a kink wherever a coordinate crosses a face
// plane. The minimum is at an end when the slope there says so, otherwise where the slope
// crosses zero, found between two neighbouring kinks.
// The point of the segment nearest the box (see SegmentBoxDistance): one of its ends, or the
// point at parameter t between them.
struct NearestOnSegment {
  enum Where : uint8_t { From, To, Between } where;
  btScalar t;
  btVector3 Point(const btVector3& from, const btVector3& to) const {
    if (where == From) return from;
    if (where == To) return to;
    return from + (to - from) * t;
  }
};

NearestOnSegment NearestOnSegmentToBox(const btVector3& from, const btVector3& to,
                                       const btVector3& half) {
  const btVector3 d = to - from;
  auto slope = [&](btScalar t) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) sum += d[i] * Outside(from[i] + t * d[i], half[i]);
    return sum;
  };
  const btScalar s0 = slope(0);
  if (s0 >= 0) return {NearestOnSegment::From, 0};
  const btScalar s1 = slope(1);
  if (s1 <= 0) return {NearestOnSegment::To, 1};

  std::array<btScalar, 8> kinks{};
  size_t n = 0;
  kinks[n++] = 0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) continue;
    for (btScalar plane : {-half[i], half[i]}) {
      const btScalar t = (plane - from[i]) / d[i];
      if (t > 0 && t < 1) kinks[n++] = t;
    }
  }
  kinks[n++] = 1;
  // At most eight values: an insertion sort.
  for (size_t i = 1; i < n; ++i) {
    for (size_t j = i; j > 0 && kinks[j] < kinks[j - 1]; --j) std::swap(kinks[j], kinks[j - 1]);
  }
  btScalar ta = 0;
  btScalar sa = s0;
  btScalar t = 1;
  for (size_t k = 1; k < n; ++k) {
    const btScalar tb = kinks[k];
    const btScalar sb = k + 1 == n ? s1 : slope(tb);
    if (sb >= 0) {
      // The slope is linear between kinks: its zero lies in [ta, tb].
      t = sb > sa ? ta + (tb - ta) * (-sa / (sb - sa)) : tb;
      break;
    }
    ta = tb;
    sa = sb;
  }
  return {NearestOnSegment::Between, Clamp01(t)};
}

btScalar SegmentBoxDistance(const btVector3& from, const btVector3& to, const btVector3& half) {
  return std::sqrt(SquaredOutside(NearestOnSegmentToBox(from, to, half).Point(from, to), half));
}

btScalar BoxDistance(const ConvexCore& box, const ConvexCore& other) {
  const Segment s = WorldSegment(other);
  const btTransform toBox = box.pose.inverse();
  return SegmentBoxDistance(toBox * s.from, toBox * s.to, box.half);
}

btVector3 ClampToBox(const btVector3& p, const btVector3& half) {
  btVector3 q;
  for (int i = 0; i < 3; ++i) q[i] = std::min(std::max(p[i], -half[i]), half[i]);
  return q;
}

// Below this distance of two cores the direction between them is not trusted.
constexpr btScalar kCoresTouching = btScalar(1.0e-4);

// The nearest points of the cores, on `box` and on `other` (world space).
struct CorePoints {
  btVector3 onBox;
  btVector3 onOther;
};

CorePoints NearestToBox(const ConvexCore& box, const ConvexCore& other) {
  const Segment s = WorldSegment(other);
  const btTransform toBox = box.pose.inverse();
  const btVector3 from = toBox * s.from;
  const btVector3 to = toBox * s.to;
  const btVector3 p = NearestOnSegmentToBox(from, to, box.half).Point(from, to);
  return {box.pose * ClampToBox(p, box.half), box.pose * p};
}

}  // namespace

std::optional<ConvexCore> ConvexCore::Of(const btCollisionShape& shape, const btTransform& pose) {
  ConvexCore core;
  core.pose = pose;
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      core.kind = Kind::Point;
      core.radius = static_cast<const btSphereShape&>(shape).getRadius();
      return core;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      if (capsule.getUpAxis() != 1) return std::nullopt;
      core.kind = Kind::Segment;
      core.half = btVector3(0, capsule.getHalfHeight(), 0);
      core.radius = capsule.getRadius();
      return core;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      core.kind = Kind::Box;
      core.half = box.getHalfExtentsWithoutMargin();
      core.radius = box.getMargin();
      return core;
    }
    default:
      return std::nullopt;
  }
}

std::optional<btScalar> ConvexCore::Distance(const ConvexCore& a, const ConvexCore& b) {
  const bool boxA = a.kind == Kind::Box;
  const bool boxB = b.kind == Kind::Box;
  if (boxA && boxB) return std::nullopt;
  btScalar cores = 0;
  if (boxA) {
    cores = BoxDistance(a, b);
  } else if (boxB) {
    cores = BoxDistance(b, a);
  } else {
    cores = SegmentSegmentDistance(WorldSegment(a), WorldSegment(b));
  }
  return cores - a.radius - b.radius;
}

std::optional<ConvexCore::Contact> ConvexCore::Nearest(const ConvexCore& a, const ConvexCore& b) {
  const bool boxA = a.kind == Kind::Box;
  const bool boxB = b.kind == Kind::Box;
  if (boxA && boxB) return std::nullopt;
  btVector3 coreA;
  btVector3 coreB;
  if (boxA) {
    const CorePoints n = NearestToBox(a, b);
    coreA = n.onBox;
    coreB = n.onOther;
  } else if (boxB) {
    const CorePoints n = NearestToBox(b, a);
    coreA = n.onOther;
    coreB = n.onBox;
  } else {
    const Segment p = WorldSegment(a);
    const Segment q = WorldSegment(b);
    const SegmentParameters n = NearestOnSegments(p, q);
    coreA = p.from + (p.to - p.from) * n.s;
    coreB = q.from + (q.to - q.from) * n.t;
  }
  const btVector3 between = coreA - coreB;
  const btScalar cores = between.length();
  if (!(cores > kCoresTouching)) return std::nullopt;
  Contact contact;
  contact.normal = between / cores;
  contact.onA = coreA - contact.normal * a.radius;
  contact.onB = coreB + contact.normal * b.radius;
  contact.distance = cores - a.radius - b.radius;
  return contact;
}

}  // namespace engine
