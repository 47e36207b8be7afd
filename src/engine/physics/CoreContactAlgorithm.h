#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

class btCollisionConfiguration;
class btCollisionDispatcher;
class btPersistentManifold;

namespace engine {

// Bullet's contact generation for a capsule against a box (the walkers' bodies against floors
// and walls), from the exact nearest points of their cores (see ConvexCore) instead of the
// iterations of the general convex test. Cores that touch, where no direction between them can
// be told, are handed to the general algorithm on the same manifold. One contact point a step,
// as the general test gives for this pair; the persistent manifold keeps the last few.
// Internal to the physics module.
class CoreContactAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    // The algorithm the configuration had for the pair: what touching cores fall back to.
    btCollisionAlgorithmCreateFunc* general = nullptr;

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

  // The algorithms of both orders of the pair, to register with a dispatcher; they must outlive
  // it.
  struct CapsuleBoxFuncs {
    CreateFunc capsuleBox;
    CreateFunc boxCapsule;
    // Takes the configuration's own algorithms as the fallbacks, then registers these.
    void Register(btCollisionConfiguration& configuration, btCollisionDispatcher& dispatcher);
  };

  CoreContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                       btCollisionAlgorithmCreateFunc* general);
  ~CoreContactAlgorithm() override;
  CoreContactAlgorithm(const CoreContactAlgorithm&) = delete;
  CoreContactAlgorithm& operator=(const CoreContactAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* result) override;
  // The world's own swept test keeps fast bodies from tunnelling; no time of impact here.
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                 const btDispatcherInfo& info, btManifoldResult* result) override;
  void getAllContactManifolds(btManifoldArray& manifolds) override;

 private:
  void RunGeneral(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                  const btDispatcherInfo& info, btManifoldResult* result);

  btCollisionAlgorithmCreateFunc* m_generalFunc;
  btCollisionAlgorithm* m_general = nullptr;
  btPersistentManifold* m_manifold = nullptr;
};

}  // namespace engine
