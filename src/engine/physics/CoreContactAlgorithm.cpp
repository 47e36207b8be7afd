/*
 * Plugs the closed-form nearest points of ConvexCore into Bullet's narrow phase. Register puts the
 * two create functions into the dispatcher, which then builds one of these algorithms for a
 * matching pair. Each processCollision computes both cores from the current transforms and adds at
 * most one point to a manifold held for the algorithm's lifetime, or passes the pair to the
 * general algorithm.
 */
#include "engine/physics/CoreContactAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <new>

#include "engine/physics/ConvexCore.h"

namespace engine {

void CoreContactAlgorithm::CapsuleBoxFuncs::Register(btCollisionConfiguration& configuration,
                                                     btCollisionDispatcher& dispatcher) {
  capsuleBox.general =
      configuration.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  boxCapsule.general =
      configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
  // The dispatcher looks functions up by the ordered pair of shape types, so each order needs its
  // own entry and its own fallback.
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
}

btCollisionAlgorithm* CoreContactAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  // The memory belongs to the dispatcher, so the object is built in place. Ending such an
  // algorithm takes an explicit destructor call and then freeCollisionAlgorithm, as the destructor
  // below does for m_general.
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CoreContactAlgorithm));
  return new (memory) CoreContactAlgorithm(info, body0, body1, general);
}

CoreContactAlgorithm::CoreContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1,
                                           btCollisionAlgorithmCreateFunc* general)
    : btActivatingCollisionAlgorithm(info, body0, body1), m_generalFunc(general) {}

CoreContactAlgorithm::~CoreContactAlgorithm() {
  if (m_general != nullptr) {
    // The fallback was given m_manifold when it was created, so it goes before the manifold is
    // released.
    m_general->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(m_general);
  }
  if (m_manifold != nullptr) m_dispatcher->releaseManifold(m_manifold);
}

void CoreContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info,
                                            btManifoldResult* result) {
  if (m_manifold == nullptr) {
    m_manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(),
                                              body1->getCollisionObject());
  }
  result->setPersistentManifold(m_manifold);
  const auto core0 = ConvexCore::Of(*body0->getCollisionShape(), body0->getWorldTransform());
  const auto core1 = ConvexCore::Of(*body1->getCollisionShape(), body1->getWorldTransform());
  const auto contact =
      core0 && core1 ? ConvexCore::Nearest(*core0, *core1) : std::optional<ConvexCore::Contact>();
  // A point is added even while the surfaces are slightly apart: with a summed threshold of 0.02,
  // a distance of 0.015 is added and 0.03 is not.
  if (!contact) {
    RunGeneral(body0, body1, info, result);
  } else if (contact->distance <
             m_manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
    // Bullet's convention: the normal points from body 1 to body 0, the point lies on body 1.
    result->addContactPoint(contact->normal, contact->onB, contact->distance);
  }
  // Runs even when no point was added, so that old points which have drifted apart are dropped
  // from the manifold.
  result->refreshContactPoints();
}

void CoreContactAlgorithm::RunGeneral(const btCollisionObjectWrapper* body0,
                                      const btCollisionObjectWrapper* body1,
                                      const btDispatcherInfo& info, btManifoldResult* result) {
  // Created the first time the cores touch and then kept, so pairs that never get that close don't
  // pay for it.
  if (m_general == nullptr && m_generalFunc != nullptr) {
    btCollisionAlgorithmConstructionInfo general(m_dispatcher, 1);
    general.m_manifold = m_manifold;  // shared, so that its points carry over either way
    m_general = m_generalFunc->CreateCollisionAlgorithm(general, body0, body1);
  }
  if (m_general != nullptr) m_general->processCollision(body0, body1, info, result);
}

btScalar CoreContactAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*,
                                                     const btDispatcherInfo&, btManifoldResult*) {
  // A fraction of 1 means the whole step passes without a hit.
  return 1;
}

void CoreContactAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (m_manifold != nullptr) manifolds.push_back(m_manifold);
}

}  // namespace engine
