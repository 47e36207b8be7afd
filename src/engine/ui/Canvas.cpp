/*
 * Keeps a list of enabled canvases and finds the canvases above a given one by walking up its
 * parents. OnEnable and OnDisable maintain the list, and each may run twice without effect.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// The engine's own registry: every canvas leaves it in OnDisable, which runs before it goes.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

}  // namespace

Canvas* Canvas::parentCanvas() const {
  for (GameObject* o = gameObject()->parent(); o; o = o->parent()) {
    for (int i = 0; i < o->componentCount(); ++i) {
      auto* c = ComponentCast<Canvas>(o->GetComponentAt(i));
      // A disabled canvas is passed over and the search goes on above it.
      if (c && c->enabled()) return c;
    }
  }
  return nullptr;
}

Canvas* Canvas::rootCanvas() const {
  // With no enabled canvas above, the result is this canvas itself.
  Canvas* root = const_cast<Canvas*>(this);
  while (Canvas* up = root->parentCanvas()) root = up;
  return root;
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
  return Registry();
}

Canvas::~Canvas() {
  OnDisable();
}

void Canvas::OnEnable() {
  auto& all = Registry();
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Canvas::OnDisable() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

}  // namespace engine
